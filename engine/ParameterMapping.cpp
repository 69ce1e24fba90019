#include "ParameterMapping.h"

#include "dsp/DspEngine.h"

void applyModuleParameter (DspEngine&, int, float)
{
}

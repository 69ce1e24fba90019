/*
 * Builds the processor and checks that it exposes 25 parameters.
 */
#include <gtest/gtest.h>
#include "engine/OstravelProcessor.h"
TEST (Smoke, Creates) { OstravelProcessor p; EXPECT_EQ (p.getParameters().size(), 25); }

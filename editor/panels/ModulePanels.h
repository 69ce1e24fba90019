/*
 * Binds each of the six module panels to its engine id at compile time. ModulePanel passes the id
 * to Module, and each named class inherits that constructor, so creating a panel needs only the
 * processor.
 */
#pragma once

#include "Module.h"
#include "engine/dsp/DspEngine.h"

/** The panel of one module, which builds itself from that module's row of the panel table. */
template <int id>
class ModulePanel : public Module
{
public:
    /* explicit stops a bare processor reference from converting into a panel. */
    explicit ModulePanel (OstravelProcessor& processorToUse) : Module (processorToUse, id) {}
};

class ContourModule : public ModulePanel<DspEngine::contourId> { public: using ModulePanel::ModulePanel; };
class VibeModule : public ModulePanel<DspEngine::vibeId> { public: using ModulePanel::ModulePanel; };
class SlapbackModule : public ModulePanel<DspEngine::slapbackId> { public: using ModulePanel::ModulePanel; };
class AmbienceModule : public ModulePanel<DspEngine::ambienceId> { public: using ModulePanel::ModulePanel; };
class EnsembleModule : public ModulePanel<DspEngine::ensembleId> { public: using ModulePanel::ModulePanel; };
class StereoModule : public ModulePanel<DspEngine::stereoId> { public: using ModulePanel::ModulePanel; };

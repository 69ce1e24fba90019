#pragma once

#include "Module.h"
#include "engine/dsp/DspEngine.h"

/** A module panel that builds itself from its module's row of the panel table. */
template <int moduleId>
class ModulePanel : public Module
{
public:
    using Module::Module;

    /** Builds or rebuilds the panel; its size must be set first. */
    void initGUI() { buildFrom (PanelTable::rows[(size_t) moduleId]); }
};

class ContourModule : public ModulePanel<DspEngine::contourId> { public: using ModulePanel::ModulePanel; };
class VibeModule : public ModulePanel<DspEngine::vibeId> { public: using ModulePanel::ModulePanel; };
class SlapbackModule : public ModulePanel<DspEngine::slapbackId> { public: using ModulePanel::ModulePanel; };
class AmbienceModule : public ModulePanel<DspEngine::ambienceId> { public: using ModulePanel::ModulePanel; };
class EnsembleModule : public ModulePanel<DspEngine::ensembleId> { public: using ModulePanel::ModulePanel; };
class StereoModule : public ModulePanel<DspEngine::stereoId> { public: using ModulePanel::ModulePanel; };

#pragma once

#include "Module.h"
#include "engine/dsp/DspEngine.h"

// One panel per module; each builds itself from its row of the panel table.

class ContourModule : public Module
{
public:
    using Module::Module;
    void initGUI() { buildFrom (PanelTable::rows[DspEngine::contourId]); }
};

class VibeModule : public Module
{
public:
    using Module::Module;
    void initGUI() { buildFrom (PanelTable::rows[DspEngine::vibeId]); }
};

class SlapbackModule : public Module
{
public:
    using Module::Module;
    void initGUI() { buildFrom (PanelTable::rows[DspEngine::slapbackId]); }
};

class AmbienceModule : public Module
{
public:
    using Module::Module;
    void initGUI() { buildFrom (PanelTable::rows[DspEngine::ambienceId]); }
};

class EnsembleModule : public Module
{
public:
    using Module::Module;
    void initGUI() { buildFrom (PanelTable::rows[DspEngine::ensembleId]); }
};

class StereoModule : public Module
{
public:
    using Module::Module;
    void initGUI() { buildFrom (PanelTable::rows[DspEngine::stereoId]); }
};

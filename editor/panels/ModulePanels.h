#pragma once

#include "Module.h"

// Placeholders until the panels are built.
class ContourModule : public Module { public: using Module::Module; void initGUI() {} };
class VibeModule : public Module { public: using Module::Module; void initGUI() {} };
class SlapbackModule : public Module { public: using Module::Module; void initGUI() {} };
class AmbienceModule : public Module { public: using Module::Module; void initGUI() {} };
class EnsembleModule : public Module { public: using Module::Module; void initGUI() {} };
class StereoModule : public Module { public: using Module::Module; void initGUI() {} };

#pragma once
#include "OrvaneCore/Presentation/ControlLooks.hpp"
  #  include "OrvaneCore/UI/Settings/SettingsView.hpp"

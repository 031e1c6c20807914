#pragma once
#include "OrvaneCore/Models/Calendar.hpp"
#include "OrvaneCore/Presentation/ScreenGeometry.hpp"

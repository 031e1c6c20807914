#include "OrvaneCore/Features/RootFeature.hpp"
#include "OrvaneCore/Models/Placement.hpp"
#include <OrvaneCore/UI/Kit/Buttons.hpp>

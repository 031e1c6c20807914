#include "OrvaneCore/Models/Calendar.hpp"

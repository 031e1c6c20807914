# The check itself: on a small core with three climbs and a file on no floor it fails and names exactly those,
# and lets every include to the same floor or one below pass.
#   cmake -DCHECK=<CoreFloors.cmake> -DFIXTURE=<fixture core> -P CoreFloorsFixture.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DCORE=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a core whose includes climb:\n${out}${err}")
endif()
set(expected
  "Models/Placement.hpp (Models) includes OrvaneCore/Presentation/ScreenGeometry.hpp (Presentation), a floor above"
  "Presentation/Looks.cpp (Presentation) includes OrvaneCore/UI/Kit/Buttons.hpp (UI/Kit), a floor above"
  "Stray/Loose.cpp lies on no floor"
  "UI/Kit/Buttons.hpp (UI/Kit) includes OrvaneCore/UI/Settings/SettingsView.hpp (UI), a floor above")
foreach(line IN LISTS expected)
  string(FIND "${err}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check did not report '${line}':\n${err}")
  endif()
endforeach()
string(REGEX MATCHALL "a floor above|lies on no floor" reported "${err}")
list(LENGTH reported count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "The check reported more than the climbs:\n${err}")
endif()

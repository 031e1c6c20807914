# cmake -DBUILD_DIR=… -DSOURCE_DIR=… -DPLACES=… -P InstallIntoTemporaryPrefix.cmake
#
# Builds only the programs scripts/run builds, installs into a fresh temporary prefix and checks that
# exactly the expected files arrive, with the right contents, and that the installed app finds its
# command and skill.

string(RANDOM LENGTH 8 suffix)
set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp /tmp)
endif()
set(prefix "${tmp}/orvane-install-${suffix}")

macro(fail message)
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "${message}")
endmacro()

macro(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
endmacro()

# The icon and the domain model are made at build time: gone, they must come back with the app's own build.
file(REMOVE "${BUILD_DIR}/Orvane_Voice/ai.zudavezovav.orvane.svg" "${BUILD_DIR}/share/orvane/en-us-domain.lm.bin"
  "${BUILD_DIR}/share/orvane/en-us-domain.dict")
run(${CMAKE_COMMAND} --build "${BUILD_DIR}" --target orvane orvane-dazav)
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

set(expected
  bin/orvane
  bin/orvane-dazav
  share/applications/ai.zudavezovav.orvane.desktop
  share/icons/hicolor/scalable/apps/ai.zudavezovav.orvane.svg
  share/orvane/SKILL.md
  share/orvane/en-us-domain.dict
  share/orvane/en-us-domain.lm.bin)
file(GLOB_RECURSE found RELATIVE "${prefix}" LIST_DIRECTORIES false "${prefix}/*")
list(SORT found)
if(NOT found STREQUAL expected)
  fail("installed files:\n  ${found}\nexpected:\n  ${expected}")
endif()

foreach(program orvane orvane-dazav)
  run(test -x "${prefix}/bin/${program}")
endforeach()

file(STRINGS "${prefix}/share/applications/ai.zudavezovav.orvane.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${prefix}/bin/orvane-dazav")
  fail("the desktop entry starts '${exec}', not the installed app")
endif()
file(STRINGS "${prefix}/share/applications/ai.zudavezovav.orvane.desktop" icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=ai.zudavezovav.orvane")
  fail("the desktop entry names the icon '${icon}'")
endif()

file(READ "${prefix}/share/icons/hicolor/scalable/apps/ai.zudavezovav.orvane.svg" svg LIMIT 4096)
if(NOT svg MATCHES "<svg[ >]")
  fail("the icon is not an SVG image")
endif()

file(SHA256 "${prefix}/share/orvane/SKILL.md" installed_skill)
file(SHA256 "${SOURCE_DIR}/Sources/OrvaneCore/Resources/SKILL.md" source_skill)
if(NOT installed_skill STREQUAL source_skill)
  fail("the installed SKILL.md differs from the source")
endif()

# The installed command runs, and tells where it keeps the agent config.
run(${CMAKE_COMMAND} -E env "HOME=${prefix}/home" "XDG_DATA_HOME=${prefix}/data" "${prefix}/bin/orvane" path)
string(STRIP "${out}" config)
if(NOT config STREQUAL "${prefix}/data/Orvane/agent-config.json")
  fail("orvane path printed '${config}'")
endif()

# The installed app finds the command beside it, the skill and the domain model under share/.
run("${PLACES}" "${prefix}/bin/orvane-dazav")
if(NOT out STREQUAL "command=${prefix}/bin/orvane\nskill=${prefix}/share/orvane/SKILL.md\ndomain=${prefix}/share/orvane\n")
  fail("the installed app looks for its command, skill and domain model here:\n${out}")
endif()

file(REMOVE_RECURSE "${prefix}")

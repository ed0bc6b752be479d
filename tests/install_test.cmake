# `cmake --install` into a staging folder holds what a user needs, and the
# installed program starts through its link in bin/. Run with BUILD_DIR (the
# build tree) and WORK_DIR (a scratch folder), and optionally PREFIX (the
# install prefix; by default one with a blank and a "$" in it) and APP_DIR
# (where the executable's folder is expected; by default
# PREFIX/lib/zorvel-pack). CTest runs it on the test build; the test command
# also runs it on a build configured for installing, from a read-only build
# folder, with the executable's folder under the prefix and at an absolute
# place.

if(NOT DEFINED PREFIX)
  set(PREFIX "/opt/Zorvel Pack $1")
endif()
if(NOT DEFINED APP_DIR)
  set(APP_DIR "${PREFIX}/lib/zorvel-pack")
endif()
set(_prefix "${PREFIX}")
# The menu entry is made with the build; the install leaves the build
# folder as it is.
set(_built_entry "${BUILD_DIR}/launcher/zorvel-pack.desktop")
if(NOT EXISTS "${_built_entry}")
  message(FATAL_ERROR "the build made no menu entry: ${_built_entry}")
endif()
file(TIMESTAMP "${_built_entry}" _built_before "%s")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")
set(ENV{DESTDIR} "${WORK_DIR}/stage")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${_prefix}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${_out}")
endif()
file(TIMESTAMP "${_built_entry}" _built_after "%s")
if(NOT _built_after STREQUAL _built_before)
  message(FATAL_ERROR "the install wrote into the build folder: ${_built_entry}")
endif()
set(_stage "${WORK_DIR}/stage")
set(_root "${_stage}${_prefix}")
set(_app "${_stage}${APP_DIR}")

foreach(_path IN ITEMS "${_app}/zorvel-pack" "${_app}/Palettes" "${_app}/csvs")
  if(NOT EXISTS "${_path}")
    message(FATAL_ERROR "not installed: ${_path}")
  endif()
endforeach()
foreach(_path IN ITEMS
        bin/zorvel-pack
        share/applications/zorvel-pack.desktop
        share/icons/hicolor/64x64/apps/zorvel-pack.png
        share/icons/hicolor/64x64/apps/zorvel-pack-slp-editor.png
        share/icons/hicolor/64x64/apps/zorvel-pack-drs-editor.png
        share/icons/hicolor/64x64/apps/zorvel-pack-animation-preview.png)
  if(NOT EXISTS "${_root}/${_path}")
    message(FATAL_ERROR "not installed: ${_path}")
  endif()
endforeach()
foreach(_dir IN ITEMS Palettes csvs)
  if(NOT IS_DIRECTORY "${_app}/${_dir}")
    message(FATAL_ERROR "${_dir} beside the executable is no folder")
  endif()
endforeach()

# The link is relative and leads to the executable inside the same tree.
if(NOT IS_SYMLINK "${_root}/bin/zorvel-pack")
  message(FATAL_ERROR "bin/zorvel-pack is no link")
endif()
file(READ_SYMLINK "${_root}/bin/zorvel-pack" _target)
file(REAL_PATH "${_root}/bin/zorvel-pack" _resolved)
file(REAL_PATH "${_app}/zorvel-pack" _exe)
if(IS_ABSOLUTE "${_target}" OR NOT _resolved STREQUAL _exe)
  message(FATAL_ERROR "bin/zorvel-pack links to ${_target}")
endif()

# The menu entry passes the validator and runs the installed executable,
# quoted for the blank and the "$" in the prefix.
set(_entry "${_root}/share/applications/zorvel-pack.desktop")
execute_process(COMMAND desktop-file-validate "${_entry}" RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
                ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0 OR _out MATCHES "error:|warning:")
  message(FATAL_ERROR "desktop-file-validate: ${_out}")
endif()
file(STRINGS "${_entry}" _exec REGEX "^Exec=")
list(GET _exec 0 _first)
# Within the quotes "$" is escaped, and that backslash once more by the
# escaping of every value: the file holds two.
string(REPLACE "$" "\\\\$" _quoted "${APP_DIR}/zorvel-pack")
if(NOT _first STREQUAL "Exec=\"${_quoted}\"")
  message(FATAL_ERROR "unexpected ${_first}")
endif()
list(LENGTH _exec _count)
if(NOT _count EQUAL 4)
  message(FATAL_ERROR "expected the launcher and one action per tool: ${_exec}")
endif()

# Started through the link, the installed program comes up and keeps
# running until stopped: it found everything it needs. Its settings and
# shortcuts would go to a scratch home.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}/home" "XDG_CONFIG_HOME=${WORK_DIR}/home/.config"
                        "XDG_DATA_HOME=${WORK_DIR}/home/.local/share" "XDG_CACHE_HOME=${WORK_DIR}/home/.cache"
                        QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
                        timeout 5 "${_root}/bin/zorvel-pack" -app:Overview
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 124)
  message(FATAL_ERROR "the installed program ended by itself (${_rc}): ${_out}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

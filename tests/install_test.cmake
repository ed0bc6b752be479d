# `cmake --install` into a staging folder holds what a user needs, and the
# installed program starts through its link in bin/. Run by CTest with
# BUILD_DIR (the build tree) and WORK_DIR (a scratch folder).

set(_prefix "/opt/Zorvel Pack $1")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")
set(ENV{DESTDIR} "${WORK_DIR}/stage")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${_prefix}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${_out}")
endif()
set(_root "${WORK_DIR}/stage${_prefix}")

foreach(_path IN ITEMS
        lib/zorvel-pack/zorvel-pack
        lib/zorvel-pack/Palettes
        lib/zorvel-pack/csvs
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
  if(NOT IS_DIRECTORY "${_root}/lib/zorvel-pack/${_dir}")
    message(FATAL_ERROR "${_dir} beside the executable is no folder")
  endif()
endforeach()

# The link is relative and leads to the executable inside the same tree.
if(NOT IS_SYMLINK "${_root}/bin/zorvel-pack")
  message(FATAL_ERROR "bin/zorvel-pack is no link")
endif()
file(READ_SYMLINK "${_root}/bin/zorvel-pack" _target)
if(NOT _target STREQUAL "../lib/zorvel-pack/zorvel-pack")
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
if(NOT _first STREQUAL "Exec=\"/opt/Zorvel Pack \\\\$1/lib/zorvel-pack/zorvel-pack\"")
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

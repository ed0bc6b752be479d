# Run by `cmake --install`: the link bin/zorvel-pack and the launcher's menu
# entry, for the prefix being installed to. Writes only into the
# destination, never into the build folder. Expects ZP_INSTALL_APPDIR,
# ZP_DESKTOP_TEMPLATE, ZP_DESKTOP_BUILT (the entry made when the build was
# configured) and ZP_DESKTOP_BUILT_EXE (the executable that entry starts).

include("${CMAKE_CURRENT_LIST_DIR}/install_paths.cmake")

zp_install_full_path(_appdir "${ZP_INSTALL_APPDIR}" "${CMAKE_INSTALL_PREFIX}")
zp_install_full_path(_bindir "bin" "${CMAKE_INSTALL_PREFIX}")
set(_exe "${_appdir}/zorvel-pack")

# A relative link, so that the installed tree can be moved (and a DESTDIR
# staging copy works).
file(RELATIVE_PATH _target "${_bindir}" "${_exe}")
set(_link "$ENV{DESTDIR}${_bindir}/zorvel-pack")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${_bindir}")
file(REMOVE "${_link}")
file(CREATE_LINK "${_target}" "${_link}" SYMBOLIC)
message(STATUS "Installing: ${_link} -> ${_target}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_link}")

zp_install_full_path(_apps "share/applications" "${CMAKE_INSTALL_PREFIX}")
if(_exe STREQUAL ZP_DESKTOP_BUILT_EXE)
  file(INSTALL "${ZP_DESKTOP_BUILT}" DESTINATION "${_apps}")
else()
  # Installed elsewhere than the build was configured for (--prefix): the
  # entry is made for this executable, straight into its place.
  set(_entry "$ENV{DESTDIR}${_apps}/zorvel-pack.desktop")
  zp_write_desktop_entry("${ZP_DESKTOP_TEMPLATE}" "${_entry}" "${_exe}")
  message(STATUS "Installing: ${_entry}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_entry}")
endif()

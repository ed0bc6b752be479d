# Run by `cmake --install`: the link bin/zorvel-pack and the launcher's menu
# entry, both made for the prefix being installed to. Expects
# ZP_INSTALL_APPDIR, ZP_DESKTOP_TEMPLATE and ZP_DESKTOP_WORK.

set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# A relative link, so that the installed tree can be moved (and a DESTDIR
# staging copy works).
file(RELATIVE_PATH _target "/bin" "/${ZP_INSTALL_APPDIR}/zorvel-pack")
file(MAKE_DIRECTORY "${_root}/bin")
file(REMOVE "${_root}/bin/zorvel-pack")
file(CREATE_LINK "${_target}" "${_root}/bin/zorvel-pack" SYMBOLIC)
message(STATUS "Installing: ${_root}/bin/zorvel-pack -> ${_target}")

# The executable's full path as one quoted Exec argument: inside the quotes
# ", `, $ and \ get a backslash, "%" is doubled, and then every backslash is
# doubled once more by the general escaping of desktop-entry values.
set(_exe "${CMAKE_INSTALL_PREFIX}/${ZP_INSTALL_APPDIR}/zorvel-pack")
string(REPLACE "\\" "\\\\" _q "${_exe}")
string(REPLACE "\"" "\\\"" _q "${_q}")
string(REPLACE "`" "\\`" _q "${_q}")
string(REPLACE "$" "\\$" _q "${_q}")
string(REPLACE "%" "%%" _q "${_q}")
string(REPLACE "\\" "\\\\" _q "${_q}")
set(ZP_EXEC "\"${_q}\"")
configure_file("${ZP_DESKTOP_TEMPLATE}" "${ZP_DESKTOP_WORK}" @ONLY)
file(INSTALL "${ZP_DESKTOP_WORK}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")

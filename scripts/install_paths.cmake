# The paths of an install and the launcher's menu entry, shared by the
# configure step, which makes the entry, and the install script, which
# copies it or makes it for another prefix.

# The full path of install folder `dir` under `prefix`, read as
# GNUInstallDirs reads its folders: a relative folder lies under the prefix,
# an absolute one is used as it stands.
function(zp_install_full_path out dir prefix)
  cmake_path(APPEND prefix "${dir}" OUTPUT_VARIABLE _full)
  cmake_path(NORMAL_PATH _full)
  string(REGEX REPLACE "(.)/$" "\\1" _full "${_full}")
  set(${out} "${_full}" PARENT_SCOPE)
endfunction()

# The executable's full path as one quoted Exec argument: inside the quotes
# ", `, $ and \ get a backslash, "%" is doubled, and then every backslash is
# doubled once more by the general escaping of desktop-entry values.
function(zp_desktop_exec out exe)
  string(REPLACE "\\" "\\\\" _q "${exe}")
  string(REPLACE "\"" "\\\"" _q "${_q}")
  string(REPLACE "`" "\\`" _q "${_q}")
  string(REPLACE "$" "\\$" _q "${_q}")
  string(REPLACE "%" "%%" _q "${_q}")
  string(REPLACE "\\" "\\\\" _q "${_q}")
  set(${out} "\"${_q}\"" PARENT_SCOPE)
endfunction()

# Writes the launcher's menu entry from `template` to `output`, starting the
# executable at `exe`.
function(zp_write_desktop_entry template output exe)
  zp_desktop_exec(ZP_EXEC "${exe}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()

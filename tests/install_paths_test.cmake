# The install's paths and the menu entry's Exec value, run by CTest as a
# script: the executable's folder given relative lies under the prefix, and
# given absolute is used as it stands.

include("${CMAKE_CURRENT_LIST_DIR}/../scripts/install_paths.cmake")

function(expect_path dir prefix want)
  zp_install_full_path(_got "${dir}" "${prefix}")
  if(NOT _got STREQUAL want)
    message(FATAL_ERROR "${dir} under ${prefix}: ${_got}, not ${want}")
  endif()
endfunction()
expect_path("lib/zorvel-pack" "/usr/local" "/usr/local/lib/zorvel-pack")
expect_path("lib/zorvel-pack/" "/usr/local/" "/usr/local/lib/zorvel-pack")
expect_path("games/../lib/zorvel-pack" "/usr" "/usr/lib/zorvel-pack")
expect_path("/opt/zorvel-pack" "/usr/local" "/opt/zorvel-pack")
expect_path("/opt/Zorvel Pack $1/" "/usr" "/opt/Zorvel Pack $1")
expect_path("bin" "/" "/bin")

function(expect_exec exe want)
  zp_desktop_exec(_got "${exe}")
  if(NOT _got STREQUAL want)
    message(FATAL_ERROR "Exec of ${exe}: ${_got}, not ${want}")
  endif()
endfunction()
expect_exec("/usr/lib/zorvel-pack/zorvel-pack" [["/usr/lib/zorvel-pack/zorvel-pack"]])
expect_exec([[/opt/a "b" `c` $d 100% e\f/zp]] [["/opt/a \\"b\\" \\`c\\` \\$d 100%% e\\\\f/zp"]])

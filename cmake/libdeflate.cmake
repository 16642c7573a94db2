# libdeflate, which the PNG writer deflates whole buffers with (the reader inflates with zlib):
# its CMake package where it ships one, else pkg-config, as Debian 12 has it. TINCT_LIBDEFLATE
# names the target to link.
find_package(libdeflate CONFIG QUIET)
if(TARGET libdeflate::libdeflate_shared)
  set(TINCT_LIBDEFLATE libdeflate::libdeflate_shared)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  set(TINCT_LIBDEFLATE PkgConfig::LIBDEFLATE)
endif()

# Warnings and the compiler cache, shared by every target.

# The cache is shared by every clone on the machine: paths are hashed
# relative to the source root and the build folder is not hashed, so a clone
# in another folder (as CI makes) reuses what a developer compiled. The
# sloppiness lets it cache sources that load a precompiled header.
find_program(ZRV_CCACHE ccache)
if(ZRV_CCACHE)
  set(ZRV_CCACHE_LAUNCHER /usr/bin/env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true CCACHE_COMPILERCHECK=content
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${ZRV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${ZRV_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZRV_CCACHE_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Release builds carry line tables only: backtraces keep function names,
# files and lines, and each source compiles a fifth to a third faster than
# with full debug information (the OGRE types it would describe dominate).
# Full debug information comes with CMAKE_BUILD_TYPE=Debug.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

option(ZRV_WERROR "Treat warnings as errors" OFF)
if(ZRV_WERROR)
  add_compile_options(-Werror)
endif()

# Sanitizer builds for checking memory errors, e.g. -DZRV_SANITIZE=address.
# A finding ends the program, so the test or fuzz input that made it fails:
# the undefined-behaviour checks would otherwise print and carry on.
set(ZRV_SANITIZE "" CACHE STRING "Comma-separated sanitizers (address, undefined, thread)")
if(ZRV_SANITIZE)
  add_compile_options(-fsanitize=${ZRV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZRV_SANITIZE})
endif()

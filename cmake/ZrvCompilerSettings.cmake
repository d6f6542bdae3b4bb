# Warnings and the compiler cache, shared by every target.

# The cache is shared by every clone on the machine: paths are hashed
# relative to the source root and the build folder is not hashed, so a clone
# in another folder (as CI makes) reuses what a developer compiled.
find_program(ZRV_CCACHE ccache)
if(ZRV_CCACHE)
  set(ZRV_CCACHE_LAUNCHER /usr/bin/env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true CCACHE_COMPILERCHECK=content ${ZRV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${ZRV_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZRV_CCACHE_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

option(ZRV_WERROR "Treat warnings as errors" OFF)
if(ZRV_WERROR)
  add_compile_options(-Werror)
endif()

# Sanitizer builds for checking memory errors, e.g. -DZRV_SANITIZE=address.
set(ZRV_SANITIZE "" CACHE STRING "Comma-separated sanitizers (address, undefined, thread)")
if(ZRV_SANITIZE)
  add_compile_options(-fsanitize=${ZRV_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZRV_SANITIZE})
endif()

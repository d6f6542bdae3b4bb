# Warnings and the compiler cache, shared by every target.

find_program(ZRV_CCACHE ccache)
if(ZRV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ZRV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZRV_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Debug info paths relative to the source root keep ccache hits across clones.
add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)

option(ZRV_WERROR "Treat warnings as errors" OFF)
if(ZRV_WERROR)
  add_compile_options(-Werror)
endif()

# Every third-party library comes from Debian packages (scripts/install-deps).

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OGRE 1.12 REQUIRED COMPONENTS Bites Overlay RTShaderSystem Terrain
             CONFIG PATHS /usr/lib/x86_64-linux-gnu/OGRE/cmake)
find_package(SDL2 REQUIRED CONFIG)
find_package(pugixml REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED CONFIG)
find_package(ZLIB REQUIRED)
# The test support unpacks the installers makensis compresses.
find_package(LibLZMA REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(X11 REQUIRED)
find_package(GTest REQUIRED CONFIG)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

# LodePNG (16-bit PNG writing) comes with neither pkg-config nor CMake files.
find_library(LODEPNG_LIBRARY lodepng REQUIRED)
find_path(LODEPNG_INCLUDE_DIR lodepng.h REQUIRED)
add_library(Zrv::lodepng UNKNOWN IMPORTED)
set_target_properties(Zrv::lodepng PROPERTIES IMPORTED_LOCATION "${LODEPNG_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${LODEPNG_INCLUDE_DIR}")

# OGRE's config leaves its include roots to the caller; OGRE's overlay carries
# the Dear ImGui whose headers libimgui-dev installs.
set(ZRV_OGRE_INCLUDE_DIRS /usr/include/OGRE /usr/include/OGRE/Bites
    /usr/include/OGRE/Overlay /usr/include/OGRE/RTShaderSystem /usr/include/imgui)

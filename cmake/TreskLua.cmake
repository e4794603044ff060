# Lua 5.1 (the C build, which unwinds errors with longjmp), LuaBitOp and a
# static luabind built from the sources the set-up script fetched.
pkg_check_modules(TRESK_LUA REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(TRESK_USB REQUIRED IMPORTED_TARGET libusb-1.0)

find_library(TRESK_LUA_BITOP NAMES liblua5.1-bitop.a lua5.1-bitop REQUIRED)
find_package(Boost REQUIRED)

add_library(tresk_lua51 INTERFACE)
target_link_libraries(tresk_lua51 INTERFACE PkgConfig::TRESK_LUA "${TRESK_LUA_BITOP}")

set(TRESK_LUABIND_DIR "${TRESK_DEPS_DIR}/luabind")
if(NOT EXISTS "${TRESK_LUABIND_DIR}/src/class.cpp")
    message(FATAL_ERROR "luabind sources are missing in ${TRESK_LUABIND_DIR}: run tools/setup.sh first")
endif()

set(LUABIND_USE_NOEXCEPT 1)
configure_file("${TRESK_LUABIND_DIR}/build_information.hpp.cmake_in"
               "${CMAKE_BINARY_DIR}/luabind-config/luabind/build_information.hpp")

# What every user of luabind compiles with.
add_library(tresk_luabind_config INTERFACE)
target_compile_definitions(tresk_luabind_config INTERFACE LUABIND_MAX_ARITY=10 LUABIND_MAX_BASES=4)
target_include_directories(tresk_luabind_config SYSTEM INTERFACE
    "${CMAKE_BINARY_DIR}/luabind-config" "${TRESK_LUABIND_DIR}" ${Boost_INCLUDE_DIRS})
target_link_libraries(tresk_luabind_config INTERFACE tresk_lua51)

file(GLOB TRESK_LUABIND_SOURCES "${TRESK_LUABIND_DIR}/src/*.cpp")
add_library(tresk_luabind STATIC ${TRESK_LUABIND_SOURCES})
target_link_libraries(tresk_luabind PUBLIC tresk_luabind_config)
target_compile_options(tresk_luabind PRIVATE -w)

# luabind places its 16-byte aligned objects in Lua 5.1's 8-byte aligned
# userdata; the alignment check is left out where luabind's code is compiled.
if(TRESK_SANITIZE MATCHES "undefined")
    target_compile_options(tresk_luabind_config INTERFACE -fno-sanitize=alignment)
endif()

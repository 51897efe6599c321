# Every dependency is a Debian 12 package installed by scripts/deps.sh.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(Protobuf REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
target_include_directories(RapidJSON::RapidJSON INTERFACE ${RAPIDJSON_INCLUDE_DIR})

find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb REQUIRED)
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)

if(GC_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(GC_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The loopback HTTP server of the download tests and benchmarks, and of the resource server that
# test-servers runs (never linked into the client). The tools are built in every configuration.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# melodrift_folder_library(<target> <folder> PLATFORM|PROGRAM)
#
# Builds every .cpp directly inside <folder> into a static library. Sources in subfolders are not
# taken, so a folder can keep pieces that build separately (the test main, a shared library).
function(melodrift_folder_library target folder kind)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${target}_empty.cpp)
    file(WRITE ${stub} "// ${target} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE
    MELODRIFT_VERSION_HOST="${MELODRIFT_VERSION_HOST}"
    MELODRIFT_PING_HOST="${MELODRIFT_PING_HOST}"
    MELODRIFT_MAKER_SITE="${MELODRIFT_MAKER_SITE}"
    MELODRIFT_APPLICATIONS_DIR="${MELODRIFT_APPLICATIONS_DIR}"
    MELODRIFT_SHORT_VERSION="${MELODRIFT_SHORT_VERSION}"
    MELODRIFT_LONG_VERSION="${MELODRIFT_LONG_VERSION}"
    MELODRIFT_BUILD_EPOCH=${MELODRIFT_BUILD_EPOCH})
  if(kind STREQUAL "PLATFORM")
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Network Boost::context
      PkgConfig::TAGLIB ICU::uc ICU::i18n)
    if(TARGET Qt6::Multimedia)
      target_link_libraries(${target} PRIVATE Qt6::Multimedia)
      target_compile_definitions(${target} PRIVATE MELODRIFT_HAVE_MULTIMEDIA=1)
    endif()
  endif()
  file(GLOB resources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
  if(resources)
    target_sources(${target} PRIVATE ${resources})
  endif()
endfunction()

# melodrift_test_suite(<name> <folder> [LINKS <library>...]): one GoogleTest executable from the
# .cpp files of a test folder, registered with CTest. It links the libraries it tests (LINKS; the
# whole program without it), the test main and the test seams. Discovery runs when the tests run,
# not at build time, so the build needs no display.
function(melodrift_test_suite name folder)
  cmake_parse_arguments(PARSE_ARGV 2 suite "" "" "LINKS")
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT suite_LINKS)
    set(suite_LINKS melodrift_program)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${suite_LINKS} platform_testmain platform_testing melodrift_third_party
    GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  # The test main fixes the environment (offscreen, TZ, locale, private HOME, fixture tool).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

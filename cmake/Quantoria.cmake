# Helpers shared by every folder's CMakeLists.txt.

# One program links every subsystem, so two types of one name in two subsystems would silently
# share the code the toolkit's templates make for them. With GCC the shipped programs and modules
# are linked with link-time optimisation and the one-definition-rule diagnostics as errors: the
# libraries carry their intermediate code beside their object code (fat objects), so the tests and
# benchmarks still link them the usual way and only the shipped links pay for the check.
option(QUANTORIA_ODR "Link the shipped programs with link-time optimisation and ODR checks" ON)
set(QUANTORIA_LTO OFF)
if(QUANTORIA_ODR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QUANTORIA_FUZZ)
  set(QUANTORIA_LTO ON)
  # The archives must index the intermediate code for the link-time step to find it.
  if(CMAKE_CXX_COMPILER_AR AND CMAKE_CXX_COMPILER_RANLIB)
    set(CMAKE_AR "${CMAKE_CXX_COMPILER_AR}")
    set(CMAKE_RANLIB "${CMAKE_CXX_COMPILER_RANLIB}")
  endif()
endif()

# quantoria_plain_links(): called at the top of the tests' and benchmarks' folders, whose programs
# link the object code of the fat objects without a link-time step. They link with lld: GNU ld
# loads the link-time plugin by itself and, where a program names a library twice, takes the
# same object of it twice; lld reads the object code alone (and links these large programs in a
# fraction of the time).
macro(quantoria_plain_links)
  if(QUANTORIA_LTO)
    find_program(QUANTORIA_LLD ld.lld REQUIRED)
    add_link_options(-fno-lto -fuse-ld=lld)
  endif()
endmacro()

# quantoria_shipped(<target>)
# A program or module that ships: with the check on, linked with link-time optimisation and every
# one-definition-rule or type mismatch between its translation units as an error. GCC 12 warns at
# that link inside the toolkit's own QHash (an allocation it cannot prove bounded, the false
# positive it also gives without LTO when the header is not a system header); that warning alone is
# left out of these links.
# Each such link runs its own parallel jobs (-flto=auto): two at a time keep the machine busy
# without crowding it.
set_property(GLOBAL APPEND PROPERTY JOB_POOLS quantoria_lto=2)
function(quantoria_shipped target)
  if(QUANTORIA_LTO)
    set_target_properties(${target} PROPERTIES JOB_POOL_LINK quantoria_lto)
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
    target_link_options(${target} PRIVATE -flto=auto -Werror=odr -Werror=lto-type-mismatch
                        -Wno-alloc-size-larger-than)
  endif()
endfunction()

# quantoria_library(<target> SOURCES ... [LIBS ...])
# A static library for one folder, with our warnings and the repository root on the include path,
# so that headers are included as "platform/text/codepage.h", "core/basico.h".
function(quantoria_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder without sources yet still links, so its dependents need not wait for it.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QUANTORIA_LTO)
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(ARG_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# quantoria_test(<name> SOURCES ... [LIBS ...])
# A GoogleTest executable whose cases CTest discovers one by one. Widgets run offscreen;
# QUANTORIA_SOURCE_DIR lets a test find fixtures kept in the tree.
function(quantoria_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  # Tests of the program's own subsystems (not of the platform layer below them) run each case
  # inside a guard of the process-wide state, so no case sees what another changed.
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT lib MATCHES "^(platform_|restructurer$|Qt6::)")
      target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/comun/estado_por_prueba.cpp)
      target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/comun)
      break()
    endif()
  endforeach()
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_compile_definitions(${name} PRIVATE
    QUANTORIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUANTORIA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QUANTORIA_DB_NOSYNC=1" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# quantoria_bench(<name> SOURCES ... [LIBS ...])
function(quantoria_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# quantoria_folder_library(<target> [LIBS ...])
# The library of a folder made of every .cpp in it (files join without editing this list).
function(quantoria_folder_library target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp OFF)
  foreach(f IN LISTS sources)
    if(f MATCHES "\\.cpp$")
      set(has_cpp ON)
    endif()
  endforeach()
  if(NOT has_cpp)
    set(sources "")
  endif()
  quantoria_library(${target} SOURCES ${sources} LIBS ${ARG_LIBS})
endfunction()

# quantoria_folder_test(<name> [LIBS ...])
# One test executable made of every *_test.cpp of the folder.
function(quantoria_folder_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_TIMEOUT)
    quantoria_test(${name} SOURCES ${sources} ${helpers} LIBS ${ARG_LIBS} TIMEOUT ${ARG_TIMEOUT})
  else()
    quantoria_test(${name} SOURCES ${sources} ${helpers} LIBS ${ARG_LIBS})
  endif()
endfunction()

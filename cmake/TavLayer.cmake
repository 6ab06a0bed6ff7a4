# AUTOMOC under Ninja reruns only when a file of its last scan changes, so a
# header added later is never scanned for Q_OBJECT (undefined vtables at link
# time). When the folder's file list changes, drop its stamp so it scans again.
function(tav_moc_new_headers target sources)
  string(SHA1 hash "${sources}")
  set(list_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.sha1)
  set(old "")
  if(EXISTS ${list_stamp})
    file(READ ${list_stamp} old)
  endif()
  if(NOT old STREQUAL hash)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${list_stamp} "${hash}")
  endif()
endfunction()

# One static library per layer folder; every .cpp of the folder belongs to it,
# so adding a source file needs no edit here.
function(tav_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target tav_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    tav_moc_new_headers(${target} "${sources}")
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest executable per test folder, discovered by CTest.
function(tav_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  set(target tests_${name})
  # Every test program restores the program-wide state after each test
  # (tests/support/program_state.h); programs below a layer lack its part.
  set(guard ${PROJECT_SOURCE_DIR}/tests/support/platform_guard.cpp)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^tav_(entry|query|maintenance)$")
      set(guard ${PROJECT_SOURCE_DIR}/tests/support/entry_guard.cpp)
      break()
    elseif(dep MATCHES "^tav_(foundation|launcher)$")
      set(guard ${PROJECT_SOURCE_DIR}/tests/support/foundation_guard.cpp)
    endif()
  endforeach()
  add_executable(${target} ${sources} ${guard})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  tav_moc_new_headers(${target} "${sources}")
  target_compile_definitions(${target} PRIVATE
    TAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

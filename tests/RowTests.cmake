# Makes each row of a test file a ctest test of its own. ctest includes this
# (through the file's TEST_INCLUDE_FILES script, which sets the variables
# below) every time it starts: the rows are asked of the test executable
# itself (QtTest's -datatags), so a function or row added to the file is a
# test at the next run, with no configure. The listing is kept beside the
# script and asked again only when the executable is newer.
#
#   ROWS_CMAKE       cmake, for its -E env
#   ROWS_EXECUTABLE  the area's test executable
#   ROWS_FILE        the file's name there ("ending")
#   ROWS_PREFIX      the tests' prefix ("editors.ending")
#   ROWS_LISTING     where the listing is kept
#   rows_properties  a macro that sets a test's properties
#
# A test is "<prefix>.<function>" or "<prefix>.<function>(<row>)", as QtTest
# names it, and runs "<executable> <file> <function>[:<row>]". A function
# whose rows combine with global data runs whole. When the executable cannot
# list its rows (it is not built, or fails), the file runs whole as one
# test, so that nothing of it goes unrun.

if(NOT EXISTS "${ROWS_LISTING}" OR "${ROWS_EXECUTABLE}" IS_NEWER_THAN "${ROWS_LISTING}")
  file(REMOVE "${ROWS_LISTING}")
  if(EXISTS "${ROWS_EXECUTABLE}")
    execute_process(
      COMMAND "${ROWS_CMAKE}" -E env QT_QPA_PLATFORM=offscreen ORVANE_MIDI_BACKEND=virtual
              "${ROWS_EXECUTABLE}" "${ROWS_FILE}" -datatags
      OUTPUT_VARIABLE listing
      RESULT_VARIABLE listed
      TIMEOUT 300)
    if(listed EQUAL 0 AND NOT listing STREQUAL "")
      file(WRITE "${ROWS_LISTING}" "${listing}")
    endif()
  endif()
endif()

if(NOT EXISTS "${ROWS_LISTING}")
  add_test("${ROWS_PREFIX}" "${ROWS_EXECUTABLE}" "${ROWS_FILE}")
  rows_properties("${ROWS_PREFIX}")
else()
  file(READ "${ROWS_LISTING}" listing)
  # Lines of "<class> <function>" or "<class> <function> <row>". A semicolon
  # in a row would split the line as a CMake list: kept as a character
  # CMake does not split on, and put back in the test's argument.
  string(ASCII 31 semicolon)
  string(REPLACE ";" "${semicolon}" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(whole "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[^ ]+ ([^ ]+)( (.*))?$")
      continue()
    endif()
    set(function "${CMAKE_MATCH_1}")
    set(row "${CMAKE_MATCH_3}")
    if(row STREQUAL "" OR row MATCHES "(^| )__global__ ")
      # ctest reads this without the policies of a project: no IN_LIST.
      list(FIND whole "${function}" seen)
      if(NOT seen EQUAL -1)
        continue()
      endif()
      list(APPEND whole "${function}")
      set(name "${ROWS_PREFIX}.${function}")
      set(argument "${function}")
    else()
      string(REPLACE "${semicolon}" ";" row "${row}")
      set(name "${ROWS_PREFIX}.${function}(${row})")
      set(argument "${function}:${row}")
    endif()
    add_test("${name}" "${ROWS_EXECUTABLE}" "${ROWS_FILE}" "${argument}")
    rows_properties("${name}")
  endforeach()
endif()

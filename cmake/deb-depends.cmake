# Read by cpack before it packs: the packages holding the libraries the program links, as
# dpkg-shlibdeps names them, join the package's dependencies. (CPack's own lookup asks `file`
# about every installed file, some three hundred pictures, scenes and sounds, one at a time.)
if(CPACK_GENERATOR STREQUAL "DEB")
  set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
  file(MAKE_DIRECTORY "${work}/debian")
  file(TOUCH "${work}/debian/control")
  execute_process(COMMAND dpkg-shlibdeps -O "-e${CPACK_SK_PROGRAM}"
    WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCH "shlibs:Depends=([^\n]*)" found "${out}")
  if(NOT rc EQUAL 0 OR NOT found)
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${CPACK_SK_PROGRAM}: ${err}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
endif()

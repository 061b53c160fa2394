# wordlark_check_layer(TARGET DIRS <dirs under src/> [EXCLUDE <paths under src/>]): before TARGET builds,
# its sources must not include SDL, curl or operating-system headers (see check_layers.cmake).
function(wordlark_check_layer target)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  # Lists travel to the script with commas for separators.
  string(REPLACE ";" "," dirs "${ARG_DIRS}")
  string(REPLACE ";" "," exclude "${ARG_EXCLUDE}")
  add_custom_target(${target}_layer_check
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR}/src "-DDIRS=${dirs}" "-DEXCLUDE=${exclude}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_layers.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_dependencies(${target} ${target}_layer_check)
endfunction()

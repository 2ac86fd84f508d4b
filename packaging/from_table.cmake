# Makes a file of the package from its template at build time, with cmake -P: TEMPLATE into
# OUTPUT, its @NAME@ taking the values passed with -D and the texts the table of formats gives
# (the file VALUES that pixtrel_format_table --cmake writes). A name without a value is an error,
# so that no text of the table is left out silently.
include(${VALUES})
file(READ ${TEMPLATE} text)
string(REGEX MATCHALL "@[A-Za-z_]+@" names "${text}")
foreach(name IN LISTS names)
  string(REGEX REPLACE "^@(.*)@$" "\\1" variable "${name}")
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${TEMPLATE}: nothing gives ${name}")
  endif()
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)

# Makes a file of the package from its template at build time, with cmake -P: TEMPLATE into
# OUTPUT, its @NAME@ taking the values passed with -D and the texts the tables give (the files of
# the list VALUES, as pixtrel_format_table and pixtrel_option_table --cmake write them). A name
# without a value is an error, so that no text of a table is left out silently; so is a template
# that places the entry options' paragraphs after some of pixtrel-batch's own entry options but
# not after all of them.
foreach(values IN LISTS VALUES)
  include(${values})
endforeach()
file(READ ${TEMPLATE} text)
string(REGEX MATCHALL "@[A-Za-z_]+@" names "${text}")
foreach(name IN LISTS names)
  string(REGEX REPLACE "^@(.*)@$" "\\1" variable "${name}")
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${TEMPLATE}: nothing gives ${name}")
  endif()
endforeach()
if(text MATCHES "@PIXTREL_ENTRY_OPTIONS_AFTER_")
  get_cmake_property(variables VARIABLES)
  foreach(variable IN LISTS variables)
    if(variable MATCHES "^PIXTREL_ENTRY_OPTIONS_AFTER_" AND NOT text MATCHES "@${variable}@")
      message(FATAL_ERROR "${TEMPLATE}: ${variable} has no place")
    endif()
  endforeach()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)

# What `cmake --install` puts on a system, and the Debian package that `make deb` builds from it
# with CPack. The version everywhere (both programs, the manual pages, the AppStream release, the
# package) is the one of project() in the top-level CMakeLists.txt.
include(GNUInstallDirs)

# The day the version of project() was released: the date of the manual pages, of the AppStream
# release and of the package's changelog entry. Change it together with the version.
set(PIXTREL_RELEASE_DATE 2026-12-15)
set(PIXTREL_PACKAGE_MAINTAINER "Pixtrel developers <packaging@pixtrel.example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# Directories made by the installation get the usual modes whatever the umask of the builder.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(pixtrel_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/pixtrel)
set(pixtrel_icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(pixtrel_generated ${CMAKE_BINARY_DIR}/packaging)

# The changelog wants the date as mail headers write it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${PIXTREL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE PIXTREL_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(packaging/changelog.in ${pixtrel_generated}/changelog @ONLY)

# The manual pages, the shell completion and the AppStream metadata list formats and options: they
# are made at build time from the tables of formats and of options, as pixtrel_format_table and
# pixtrel_option_table print them, so that no list of formats or options is typed twice.
set(pixtrel_format_texts ${pixtrel_generated}/format_table.cmake)
add_custom_command(OUTPUT ${pixtrel_format_texts}
                   COMMAND pixtrel_format_table --cmake ${pixtrel_format_texts}
                   DEPENDS pixtrel_format_table VERBATIM)
set(pixtrel_option_texts ${pixtrel_generated}/option_table.cmake)
add_custom_command(OUTPUT ${pixtrel_option_texts}
                   COMMAND pixtrel_option_table --cmake ${pixtrel_option_texts}
                   DEPENDS pixtrel_option_table VERBATIM)
set(pixtrel_from_table)
foreach(file pixtrel.1 pixtrel-batch.1 pixtrel-batch.bash-completion org.example.pixtrel.metainfo.xml)
  add_custom_command(OUTPUT ${pixtrel_generated}/${file}
                     COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/${file}.in
                             -DOUTPUT=${pixtrel_generated}/${file}
                             -DVALUES=${pixtrel_format_texts}$<SEMICOLON>${pixtrel_option_texts}
                             -DPROJECT_VERSION=${PROJECT_VERSION}
                             -DPIXTREL_RELEASE_DATE=${PIXTREL_RELEASE_DATE}
                             -DPIXTREL_PRODUCT_URL=${PIXTREL_PRODUCT_URL}
                             -DPIXTREL_SUPPORT_URL=${PIXTREL_SUPPORT_URL}
                             -P ${CMAKE_SOURCE_DIR}/packaging/from_table.cmake
                     DEPENDS packaging/${file}.in packaging/from_table.cmake ${pixtrel_format_texts}
                             ${pixtrel_option_texts}
                     VERBATIM)
  list(APPEND pixtrel_from_table ${pixtrel_generated}/${file})
endforeach()
# Manual pages and the changelog are installed compressed, without a time stamp in the gzip header
# so that two builds give the same package.
set(compressed)
foreach(file pixtrel.1 pixtrel-batch.1 changelog)
  add_custom_command(OUTPUT ${pixtrel_generated}/${file}.gz
                     COMMAND gzip -9 -n -k -f ${pixtrel_generated}/${file}
                     DEPENDS ${pixtrel_generated}/${file} VERBATIM)
  list(APPEND compressed ${pixtrel_generated}/${file}.gz)
endforeach()
add_custom_target(pixtrel_generated_files ALL DEPENDS ${compressed} ${pixtrel_from_table})

if(TARGET pixtrel)
  install(TARGETS pixtrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES shell/pixtrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${pixtrel_generated}/org.example.pixtrel.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES shell/resources/pixtrel.svg DESTINATION ${pixtrel_icon_dir}/scalable/apps)
  install(FILES shell/resources/pixtrel.png DESTINATION ${pixtrel_icon_dir}/256x256/apps)
  foreach(size 16 22 24 32 48 64 128)
    install(FILES shell/resources/icons/pixtrel-${size}.png
            DESTINATION ${pixtrel_icon_dir}/${size}x${size}/apps RENAME pixtrel.png)
  endforeach()
  install(FILES ${pixtrel_generated}/pixtrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET pixtrel-batch)
  install(TARGETS pixtrel-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${pixtrel_generated}/pixtrel-batch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${pixtrel_generated}/pixtrel-batch.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pixtrel-batch)
  install(DIRECTORY examples/ DESTINATION ${pixtrel_doc_dir}/examples)
  # "Resize with Pixtrel" in the file managers, with the paths of the prefix installed to.
  install(CODE "set(PIXTREL_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
    set(PIXTREL_STAGE_DIR \"${pixtrel_generated}\")
    set(PIXTREL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(PIXTREL_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
    set(PIXTREL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
  install(SCRIPT cmake/FileManagerActions.cmake)
  install(FILES packaging/file-manager/README.file-managers DESTINATION ${pixtrel_doc_dir})
  # The watched folder as a user service.
  install(SCRIPT cmake/WatchUnit.cmake)
endif()
install(FILES packaging/copyright ${pixtrel_generated}/changelog.gz DESTINATION ${pixtrel_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixtrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pixtrel developers")
set(CPACK_PACKAGE_CONTACT ${PIXTREL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resize photos in batches to many sizes and formats")
# CPack writes quotes and apostrophes of this file as XML entities, so it has none.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PIXTREL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link come from dpkg-shlibdeps. The window also needs a platform
# plugin at run time, which no linked library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET pixtrel)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PIXTREL_PRODUCT_URL})
endif()
include(CPack)

# Installs the watched folder's user unit with the paths of the prefix installed to (run at
# install time, as FileManagerActions.cmake is, with the same variables set). User units live
# below lib/ whatever the libdir is.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(PIXTREL_BATCH_PROGRAM "${prefix}/${PIXTREL_BINDIR}/pixtrel-batch")
set(PIXTREL_PRESETS_DIR "${prefix}/${PIXTREL_DATADIR}/pixtrel/presets")
# Staged in a folder of this installation's own, as the file-manager actions are.
string(RANDOM LENGTH 12 install_tag)
set(stage "${PIXTREL_STAGE_DIR}/watch-unit-${install_tag}")
configure_file("${PIXTREL_SOURCE_DIR}/packaging/systemd/pixtrel-watch@.service.in"
               "${stage}/pixtrel-watch@.service" @ONLY)
file(INSTALL "${stage}/pixtrel-watch@.service" DESTINATION "${prefix}/lib/systemd/user")
file(REMOVE_RECURSE "${stage}")

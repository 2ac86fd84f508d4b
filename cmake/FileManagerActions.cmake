# Installs "Resize with Pixtrel" for the file managers, one menu item per preset of
# packaging/presets/captions: a service menu for Dolphin, the custom actions for Thunar to take in,
# Nautilus scripts, and the runner they all call. Run at install time (see Packaging.cmake), so
# that the paths in the menus are those of the prefix installed to, as CPack's /usr is.
#
# Set before: PIXTREL_SOURCE_DIR, PIXTREL_STAGE_DIR (a folder of the build tree), and the install
# directories relative to the prefix: PIXTREL_BINDIR, PIXTREL_LIBEXECDIR, PIXTREL_DATADIR.

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(runner_dir "${prefix}/${PIXTREL_LIBEXECDIR}/pixtrel")
set(runner "${runner_dir}/resize-selection")
set(presets_dir "${prefix}/${PIXTREL_DATADIR}/pixtrel/presets")
# A folder of this installation's own: two installations at once (the package being made while a
# test installs) must not remove or rewrite each other's files.
string(RANDOM LENGTH 12 install_tag)
set(stage "${PIXTREL_STAGE_DIR}/file-manager-${install_tag}")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/nautilus/Resize with Pixtrel")

# The runner finds the program and the presets from where it is, so that a tree installed
# somewhere else, or unpacked from the package, runs as it is.
file(RELATIVE_PATH PIXTREL_BATCH_FROM_HERE "${runner_dir}" "${prefix}/${PIXTREL_BINDIR}/pixtrel-batch")
file(RELATIVE_PATH PIXTREL_PRESETS_FROM_HERE "${runner_dir}" "${presets_dir}")
configure_file("${PIXTREL_SOURCE_DIR}/packaging/file-manager/resize-selection.in"
               "${stage}/resize-selection" @ONLY)

# Every picture the program reads, as the desktop entry lists them, and folders.
file(READ "${PIXTREL_SOURCE_DIR}/shell/pixtrel.desktop" desktop_entry)
if(NOT desktop_entry MATCHES "\nMimeType=([^\n]+)")
  message(FATAL_ERROR "shell/pixtrel.desktop has no MimeType line")
endif()
set(mime_types "${CMAKE_MATCH_1}inode/directory;")

file(STRINGS "${PIXTREL_SOURCE_DIR}/packaging/presets/captions" rows REGEX "^[^#]")
set(action_ids "")
set(dolphin_actions "")
set(thunar_actions "")
set(presets "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([^\t]+)\t(.+)$" matched "${row}")
  if(NOT matched)
    message(FATAL_ERROR "packaging/presets/captions: not 'preset<TAB>caption': ${row}")
  endif()
  set(id "${CMAKE_MATCH_1}")
  set(caption "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "[^A-Za-z0-9]" "" action "${id}")
  list(APPEND presets "${PIXTREL_SOURCE_DIR}/packaging/presets/${id}.ini")
  string(APPEND action_ids "pixtrel${action};")
  string(APPEND dolphin_actions "
[Desktop Action pixtrel${action}]
Name=${caption}
Icon=pixtrel
Exec=${runner} ${id} %F
")
  string(APPEND thunar_actions "<action>
	<icon>pixtrel</icon>
	<name>Resize with Pixtrel: ${caption}</name>
	<unique-id>pixtrel-${id}</unique-id>
	<command>${runner} ${id} %F</command>
	<description>Resize the selected photos, and those beneath the selected folders, into a resized folder beside them</description>
	<patterns>*</patterns>
	<directories/>
	<image-files/>
</action>
")
  file(WRITE "${stage}/nautilus/Resize with Pixtrel/${caption}" "#!/bin/sh
# Resize with Pixtrel: ${caption}. Nautilus runs this script in the folder it shows, with the
# selected files as arguments.
exec '${runner}' '${id}' \"$@\"
")
endforeach()

file(WRITE "${stage}/pixtrel-resize.desktop" "[Desktop Entry]
Type=Service
Name=Resize with Pixtrel
Icon=pixtrel
MimeType=${mime_types}
Actions=${action_ids}
X-KDE-Submenu=Resize with Pixtrel
${dolphin_actions}")
file(WRITE "${stage}/uca.xml" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!-- Thunar's custom actions for Resize with Pixtrel: take them into ~/.config/Thunar/uca.xml
     (see /usr/share/doc/pixtrel/README.file-managers). -->
<actions>
${thunar_actions}</actions>
")

file(INSTALL "${stage}/resize-selection" DESTINATION "${runner_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)
file(INSTALL ${presets} DESTINATION "${presets_dir}")
file(INSTALL "${stage}/pixtrel-resize.desktop" DESTINATION "${prefix}/${PIXTREL_DATADIR}/kio/servicemenus")
file(INSTALL "${stage}/uca.xml" DESTINATION "${prefix}/${PIXTREL_DATADIR}/pixtrel/thunar")
file(INSTALL "${stage}/nautilus/Resize with Pixtrel"
     DESTINATION "${prefix}/${PIXTREL_DATADIR}/pixtrel/nautilus-scripts"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)
file(REMOVE_RECURSE "${stage}")

# Sourced by the bench scripts: write_standard_lists DIR OUT writes DIR/nearest.ini and
# DIR/smooth.ini, the standard job's resize lists (800 x 600 letterboxed .jpg, 1920 x 1080
# stretched .png, own size .jpg) saving into OUT, with nearest pixels and with the two resizes
# Smooth.

resize_entry() {  # out index width height same_size keep_aspect format [extra keys]
  printf '[ResizeSection%d]\nWidth=%s\nHeight=%s\nSameSizeAsTheOriginalPhoto=%s\nKeepAspectRatio=%s\n' \
    "$2" "$3" "$4" "$5" "$6"
  printf 'SaveToOriginalPhotoDirectory=No\nSavePath=%s\nSameFileFormatAsTheOriginalPhoto=No\nFileFormat=%s\n%s' \
    "$1" "$7" "${8:-}"
}

write_standard_lists() {  # dir out
  {
    resize_entry "$2" 0 800 600 No Yes .jpg
    resize_entry "$2" 1 1920 1080 No No .png
    resize_entry "$2" 2 -1 -1 Yes No .jpg
  } >"$1/nearest.ini"
  {
    resize_entry "$2" 0 800 600 No Yes .jpg 'Resampling=Smooth\n'
    resize_entry "$2" 1 1920 1080 No No .png 'Resampling=Smooth\n'
    resize_entry "$2" 2 -1 -1 Yes No .jpg
  } | sed 's/\\n/\n/g' >"$1/smooth.ini"
}

# The application's icon in the freedesktop icon theme's layout, named by the application
# identifier (what the launcher entry's Icon key and the window icon's name look up):
# copies of the rendered icons in icons/, made when the tree is configured (and again
# whenever one of them changes). The GTK port builds them in; data/ installs them.
set(TALLOWICK_ICON_THEME_DIR ${PROJECT_BINARY_DIR}/icon-theme/hicolor)
foreach(entry 32x32:32x32.png 128x128:128x128.png 256x256:128x128@2x.png)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 size)
  list(GET parts 1 rendered)
  configure_file(${PROJECT_SOURCE_DIR}/icons/${rendered}
                 ${TALLOWICK_ICON_THEME_DIR}/${size}/apps/com.tallowick.desktop.png COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/icons/icon.svg
               ${TALLOWICK_ICON_THEME_DIR}/scalable/apps/com.tallowick.desktop.svg COPYONLY)

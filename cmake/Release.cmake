# Install rules and the Debian package (CPack). The programs find their installed data at
# ../share/corvalis-qmx/data from their own folder, so the layout below is fixed: bin/ and
# share/ side by side under the prefix (application/DataFolder.h).
#   cmake --install build --prefix P         P/bin, P/share/corvalis-qmx/data, menus, manuals
#   cd build && cpack                        corvalis-qmx_<version>_amd64.deb (scripts/package.sh)

set(release_programs)
foreach(prog corvalis-intro corvalis-render corvalis-preview)
  if(TARGET ${prog})
    list(APPEND release_programs ${prog})
  endif()
endforeach()

# The program's icon for the desktop's icon theme, drawn by the same code as the window's.
add_executable(corvalis-icons tools/corvalis-icons.cpp)
target_link_libraries(corvalis-icons PRIVATE PNG::PNG)
target_include_directories(corvalis-icons PRIVATE ${CMAKE_SOURCE_DIR})
set(icon_folder ${CMAKE_BINARY_DIR}/icons)
set(icon_files)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND icon_files ${icon_folder}/hicolor/${size}x${size}/apps/corvalis-qmx.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND corvalis-icons ${icon_folder}
  DEPENDS corvalis-icons
  COMMENT "Drawing the program's icon at the theme's sizes")

# Manual pages from each program's own help (help2man), with the sections written in
# packaging/<program>.h2m; gzip -n keeps them byte-identical from build to build.
find_program(HELP2MAN_EXECUTABLE help2man)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(man_folder ${CMAKE_BINARY_DIR}/man)
set(man_pages)
if(HELP2MAN_EXECUTABLE)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man-help ${man_folder})
  foreach(prog ${release_programs})
    # help2man names the page after the program it runs: a link of that name to the filter.
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/packaging/man-help.sh ${CMAKE_BINARY_DIR}/man-help/${prog} SYMBOLIC)
    set(include_option)
    set(include_file ${CMAKE_SOURCE_DIR}/packaging/${prog}.h2m)
    if(EXISTS ${include_file})
      set(include_option --include=${include_file})
    endif()
    add_custom_command(
      OUTPUT ${man_folder}/${prog}.1.gz
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1797292800 DISPLAY= CORVALIS_NO_MESSAGE_BOX=1
              ${HELP2MAN_EXECUTABLE} --no-info --section=1 --source=corvalis-qmx
              --manual=Corvalis\ QMX --version-string=${PROJECT_VERSION} ${include_option}
              --output=${man_folder}/${prog}.1 ${CMAKE_BINARY_DIR}/man-help/${prog}
      COMMAND ${GZIP_EXECUTABLE} -9nf ${man_folder}/${prog}.1
      DEPENDS ${prog} ${include_file} ${CMAKE_SOURCE_DIR}/packaging/man-help.sh
      COMMENT "Writing the manual page of ${prog}")
    list(APPEND man_pages ${man_folder}/${prog}.1.gz)
  endforeach()
else()
  message(WARNING "help2man not found: no manual pages (apt-get install help2man)")
endif()

# The package's changelog, compressed as Debian wants it.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nc ${CMAKE_BINARY_DIR}/packaging/changelog
          > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog)

add_custom_target(corvalis-release-files ALL
  DEPENDS ${icon_files} ${man_pages} ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

# ---- install ------------------------------------------------------------------------------
# Installing does not build: build first (scripts/package.sh does), so that CPack does not walk
# the whole tree again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS ${release_programs} RUNTIME DESTINATION bin)
install(FILES ${CORVALIS_DATA_DIR}/data.wdt ${CORVALIS_DATA_DIR}/demo.luac
              ${CORVALIS_DATA_DIR}/tarnok-corvalis_art_party.mp3
              ${CORVALIS_DATA_DIR}/banner.png ${CORVALIS_DATA_DIR}/logo.png
        DESTINATION share/corvalis-qmx/data)
# The show's font stays the system's (fonts-dejavu-core): the data folder links to it, by a
# relative link when the font lies under the same prefix (/usr, the package), else by its path.
install(CODE "
  set(data_folder \"\${CMAKE_INSTALL_PREFIX}/share/corvalis-qmx/data\")
  set(font_target \"${CORVALIS_FONT_FILE}\")
  string(FIND \"\${font_target}\" \"\${CMAKE_INSTALL_PREFIX}/\" under)
  if(under EQUAL 0)
    file(RELATIVE_PATH font_target \"\${data_folder}\" \"\${font_target}\")
  endif()
  set(font_link \"\$ENV{DESTDIR}\${data_folder}/DejaVuSans-Bold.ttf\")
  message(STATUS \"Installing: \${font_link} -> \${font_target}\")
  file(REMOVE \"\${font_link}\")
  file(CREATE_LINK \"\${font_target}\" \"\${font_link}\" SYMBOLIC)")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/corvalis-qmx.desktop DESTINATION share/applications)
install(DIRECTORY ${icon_folder}/hicolor DESTINATION share/icons)
install(FILES ${man_pages} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION share/doc/corvalis-qmx)

# ---- Debian package -----------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvalis-qmx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvalis QMX Art Party")
set(CPACK_PACKAGE_CONTACT "Corvalis QMX Art Party <invitation@corvalis-qmx.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "invitation intro of the Corvalis QMX Art Party #01")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A real-time audiovisual invitation to the Corvalis QMX Art Party #01: a
launcher dialog, then 166 seconds of OpenGL scenes directed by a Lua script
on their own synthesized soundtrack (ribbons, grape clusters, extruded text,
glow, motion blur, shader transitions). Runs on any OpenGL 2 driver, Mesa's
software renderer included.

corvalis-render draws the same show without a screen, to PNG frames, to a
video through ffmpeg, or only timed.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvalis-qmx.example/")
# Library dependencies from the programs themselves (dpkg-shlibdeps); by name the show's font,
# which the data links to, and the GL and EGL libraries, which SDL opens at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

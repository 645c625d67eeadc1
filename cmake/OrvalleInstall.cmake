# What `cmake --install build` puts in place: the program and, beside it, the
# batch-file interpreter, the picture converter and the ARC extractor, a desktop entry that starts the program in the Atari
# folder (the catalogue's folder), the program's icon, and the delivered
# catalogue to copy into a new Atari folder.
include(GNUInstallDirs)

set(ORVALLE_ATARI_FOLDER "$ENV{HOME}/Atari"
    CACHE PATH "The Atari folder, holding Atari.mdb, that the desktop entry starts Orvalle in")

install(TARGETS orvalle orvalle-cmd orvalle-convert orvalle-arcx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT orvalle)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/pictures/orvalle-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvalle.png
          COMPONENT orvalle)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/data/Atari.mdb DESTINATION ${CMAKE_INSTALL_DATADIR}/orvalle COMPONENT orvalle)

# The entry names the program by its full path, which `--prefix` may change
# at install time, so it is written then.
install(CODE "
  set(bindir \"${CMAKE_INSTALL_BINDIR}\")
  if(NOT IS_ABSOLUTE \"\${bindir}\")
    set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
  endif()
  set(ORVALLE_EXEC \"\${bindir}/orvalle\")
  set(ORVALLE_ATARI_FOLDER \"${ORVALLE_ATARI_FOLDER}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/data/orvalle.desktop.in\" \"${PROJECT_BINARY_DIR}/orvalle.desktop\" @ONLY)
  file(INSTALL \"${PROJECT_BINARY_DIR}/orvalle.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
" COMPONENT orvalle)

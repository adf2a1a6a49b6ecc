# The Windows installer: chengling-5.01-setup.exe, a 64-bit NSIS installer that puts the
# program folder in Program Files\Chengling, adds the Start-menu entry and registers the
# uninstaller with Windows.
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_FILE_NAME chengling-${PROJECT_VERSION}-setup)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Chengling)
# The install tree is the program folder itself.
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX "")
# A 32-bit installer on a 64-bit-only system does nothing at all, and would put the program in
# the 32-bit Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "澄翎互动教学反馈系统")
set(CPACK_NSIS_DISPLAY_NAME "澄翎互动教学反馈系统")
set(CPACK_PACKAGE_EXECUTABLES chengling "澄翎互动教学反馈系统")
set(CPACK_NSIS_INSTALLED_ICON_NAME chengling.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/art/chengling.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/art/chengling.ico)
set(CPACK_NSIS_URL_INFO_ABOUT "${CPACK_PACKAGE_HOMEPAGE_URL}")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# The installer records its folder under Software\<vendor>\<this key> and the uninstaller
# deletes that key. The registry ignores case, so the key must not be the program's own
# settings key (Software\Chengling\chengling), which holds the master password.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Chengling Setup")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

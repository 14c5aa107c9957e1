# The package setupwright carries as resource 101 (windows build only).
#   PRODUCT_PACKAGE   path of the product's signed Windows Installer package (cache or environment variable at
#                     configure time). A product release (PRODUCT_RELEASE=ON) refuses to configure without it;
#                     any other build makes a small DEVELOPMENT package from dev_package/ with wixl and signs it
#                     with a certificate made at build time in the build tree.
# For the program: SETUPWRIGHT_PAYLOAD_OBJECT, an object file that carries the package as resource 101
# (add it to the program's sources).
set(payload_bin ${CMAKE_CURRENT_BINARY_DIR}/payload)
file(MAKE_DIRECTORY ${payload_bin})

find_program(SETUP_OPENSSL openssl REQUIRED)
find_program(SETUP_OSSLSIGNCODE osslsigncode REQUIRED)

# A self-made code-signing certificate, made once per build tree; never committed.
set(SETUP_SIGNING_KEY ${payload_bin}/dev-signing.key)
set(SETUP_SIGNING_CERT ${payload_bin}/dev-signing.crt)
add_custom_command(OUTPUT ${SETUP_SIGNING_KEY} ${SETUP_SIGNING_CERT}
  COMMAND ${SETUP_OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=${PRODUCT_DISPLAY_NAME} development signing"
    -addext "extendedKeyUsage=codeSigning" -keyout ${SETUP_SIGNING_KEY} -out ${SETUP_SIGNING_CERT}
  COMMENT "Making the development code-signing certificate" VERBATIM)
# Signs a file with the development certificate: setup_sign(output input)
function(setup_sign_command output input)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${output}
    COMMAND ${SETUP_OSSLSIGNCODE} sign -certs ${SETUP_SIGNING_CERT} -key ${SETUP_SIGNING_KEY}
      -n "${PRODUCT_DISPLAY_NAME} development" -in ${input} -out ${output}
    DEPENDS ${input} ${SETUP_SIGNING_KEY} ${SETUP_SIGNING_CERT} VERBATIM)
endfunction()

# The development package, unsigned (a test fixture as well) and signed.
find_program(SETUP_WIXL wixl)
find_program(SETUP_MSIBUILD msibuild)
set(DEV_PACKAGE_UNSIGNED ${payload_bin}/dev-package-unsigned.msi)
set(DEV_PACKAGE_SIGNED ${payload_bin}/dev-package.msi)
if(SETUP_WIXL AND SETUP_MSIBUILD)
  get_property(SETUP_PRODUCT_UPGRADE_CODE GLOBAL PROPERTY SETUP_PRODUCT_UPGRADE_CODE)
  configure_file(${setupwright_dir}/dev_package/tallisk-dev.wxs.in ${payload_bin}/dev-package.wxs @ONLY)
  configure_file(${setupwright_dir}/dev_package/README.txt ${payload_bin}/README.txt COPYONLY)
  add_custom_command(OUTPUT ${DEV_PACKAGE_UNSIGNED}
    COMMAND ${SETUP_WIXL} -a x64 -o ${DEV_PACKAGE_UNSIGNED} dev-package.wxs
    # wixl writes HKMU as 4; -1 is the per-user-or-machine root.
    COMMAND ${SETUP_MSIBUILD} ${DEV_PACKAGE_UNSIGNED} -q "UPDATE Registry SET Root=-1"
    DEPENDS ${payload_bin}/dev-package.wxs ${payload_bin}/README.txt
    WORKING_DIRECTORY ${payload_bin} VERBATIM)
  setup_sign_command(${DEV_PACKAGE_SIGNED} ${DEV_PACKAGE_UNSIGNED})
endif()

setup_setting(PRODUCT_PACKAGE setup_package setup_package_given)
if(setup_package STREQUAL "")
  if(PRODUCT_RELEASE)
    message(FATAL_ERROR "PRODUCT_RELEASE needs PRODUCT_PACKAGE (the product's signed Windows Installer package)")
  endif()
  if(NOT SETUP_WIXL OR NOT SETUP_MSIBUILD)
    message(FATAL_ERROR "the development package needs wixl and msibuild (msitools): run scripts/setup.sh")
  endif()
  set(SETUPWRIGHT_PAYLOAD_FILE ${DEV_PACKAGE_SIGNED})
  message(STATUS "setupwright: PRODUCT_PACKAGE not given, carrying the DEVELOPMENT package (not for a release)")
else()
  if(NOT EXISTS "${setup_package}")
    message(FATAL_ERROR "PRODUCT_PACKAGE: no file at ${setup_package}")
  endif()
  set(SETUPWRIGHT_PAYLOAD_FILE "${setup_package}")
endif()
add_custom_target(setupwright_payload DEPENDS ${SETUPWRIGHT_PAYLOAD_FILE})

# An object file that carries `payload_file` as resource 101 (RCDATA), made with windres; add it to a target's
# sources: setup_payload_object(object_file payload_file)
function(setup_payload_object object_file payload_file)
  get_filename_component(stem ${object_file} NAME_WE)
  get_filename_component(dir ${object_file} DIRECTORY)
  set(rc_file ${dir}/${stem}.rc)
  file(CONFIGURE OUTPUT ${rc_file} CONTENT "101 RCDATA \"${payload_file}\"\n")
  add_custom_command(OUTPUT ${object_file}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc_file} -o ${object_file}
    DEPENDS ${rc_file} ${payload_file} VERBATIM)
endfunction()
set(SETUPWRIGHT_PAYLOAD_OBJECT ${payload_bin}/payload_resource.o)
setup_payload_object(${SETUPWRIGHT_PAYLOAD_OBJECT} ${SETUPWRIGHT_PAYLOAD_FILE})

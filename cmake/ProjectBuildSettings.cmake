# Shared target conventions for the ten deliverables.

# A JNI or plain shared library that ships. On Windows it is "name.dll" (no lib prefix).
function(project_deliverable_library name)
  add_library(${name} SHARED ${ARGN})
  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "" )
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION . LIBRARY DESTINATION .)
endfunction()

# A program that ships. `gui` makes it a Windows GUI program (no console window).
function(project_deliverable_program name kind)
  if(kind STREQUAL "gui" AND WIN32)
    add_executable(${name} WIN32 ${ARGN})
  else()
    add_executable(${name} ${ARGN})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION .)
endfunction()

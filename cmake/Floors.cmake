# The floors of the source tree, from the bottom (doc/architecture.md): the
# one table that the build's libraries, the include check
# (cmake/CheckFloors.cmake) and the link check (tests/floors/) follow. A
# folder may use its own floor's folder and the folders of lower floors; two
# folders on one floor know nothing of each other. Each folder but app/ is a
# library: garvel_<folder> for the core, garvelui_<subsystem> for ui/.
set(GARVEL_FLOORS
  "storage"                    # files, records, texts, the data model
  "settings"                   # the settings and the host's services
  "catalogues"                 # catalogue, VIN, contacts, attachments, icons
  "servicebook"                # the stores, records, plans, reminders, refuelling, trips
  "documents"                  # templates, documents, print-outs, graphs
  "exchange statistics"        # exchange files, web service, mail, backups, import; statistics
  "shell"                      # start-up, the vehicle list, hand-over
  "ui/common"                  # widgets and Qt helpers of every window
  "ui/catalogues"
  "ui/servicebook"
  "ui/documents"
  "ui/exchange ui/statistics"
  "ui/shell"                   # the main window and what ties the windows together
  "app")

# The library of a floor's folder ("" for app/).
function(garvel_floor_library folder out)
  if(folder MATCHES "^ui/(.+)$")
    set(${out} garvelui_${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(folder STREQUAL "app")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} garvel_${folder} PARENT_SCOPE)
  endif()
endfunction()

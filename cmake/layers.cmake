# The layers of the program, checked when the build is configured: each
# library may link only the libraries listed for it (those below it), and no
# library outside the windows' layer reaches Qt Widgets or Qt PrintSupport,
# directly or through another library. A link that breaks this stops the
# configure with a message naming it.
#
#   base      error type, Turkish text and value formatting, whole-file writer, start-up
#   db        connections, datasets, dialect, backends
#   settings  settings file, credential store
#   connect   session, connect command
#   reports   report model, pagination, painting, exports (no widgets)
#   transfer, mapping, lookup, browser: the logic behind the windows
#   widgets   shared window parts (grid, prompter, guarded slots)
#   *_ui      the windows; shell: form set and the window program

set(tarvel_layer_base "")
set(tarvel_layer_db tarvel_base)
set(tarvel_layer_settings tarvel_base)
set(tarvel_layer_connect tarvel_base tarvel_db tarvel_settings)
set(tarvel_layer_reports tarvel_base tarvel_db)
set(tarvel_layer_logic tarvel_base tarvel_db tarvel_settings tarvel_connect)
set(tarvel_layer_widgets tarvel_base tarvel_db)
set(tarvel_layer_ui ${tarvel_layer_logic} tarvel_reports tarvel_widgets)

set(tarvel_allowed_tarvel_base ${tarvel_layer_base})
set(tarvel_allowed_tarvel_db ${tarvel_layer_db})
set(tarvel_allowed_tarvel_settings ${tarvel_layer_settings})
set(tarvel_allowed_tarvel_connect ${tarvel_layer_connect})
set(tarvel_allowed_tarvel_reports ${tarvel_layer_reports})
foreach(lib transfer mapping lookup browser)
  set(tarvel_allowed_tarvel_${lib} ${tarvel_layer_logic})
endforeach()
set(tarvel_allowed_tarvel_widgets ${tarvel_layer_widgets})
set(tarvel_allowed_tarvel_reports_ui ${tarvel_layer_ui})
set(tarvel_allowed_tarvel_connect_ui ${tarvel_layer_ui})
set(tarvel_allowed_tarvel_mapping_ui ${tarvel_layer_ui} tarvel_mapping)
set(tarvel_allowed_tarvel_lookup_ui ${tarvel_layer_ui} tarvel_lookup tarvel_reports_ui)
set(tarvel_allowed_tarvel_browser_ui ${tarvel_layer_ui} tarvel_transfer tarvel_browser)
set(tarvel_allowed_tarvel_app_ui ${tarvel_layer_ui} tarvel_transfer tarvel_browser tarvel_mapping tarvel_lookup
    tarvel_reports_ui tarvel_connect_ui tarvel_browser_ui tarvel_mapping_ui tarvel_lookup_ui)
set(tarvel_layered_libraries tarvel_base tarvel_db tarvel_settings tarvel_connect tarvel_reports tarvel_transfer
    tarvel_mapping tarvel_lookup tarvel_browser tarvel_widgets tarvel_reports_ui tarvel_connect_ui tarvel_mapping_ui
    tarvel_lookup_ui tarvel_browser_ui tarvel_app_ui)
set(tarvel_widget_libraries tarvel_widgets tarvel_reports_ui tarvel_connect_ui tarvel_mapping_ui tarvel_lookup_ui
    tarvel_browser_ui tarvel_app_ui)

# The project's libraries a target links directly.
function(tarvel_project_links target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  set(result "")
  foreach(l IN LISTS links)
    if(l IN_LIST tarvel_layered_libraries)
      list(APPEND result ${l})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# True when target reaches Qt Widgets or PrintSupport through its links.
function(tarvel_reaches_widgets target out)
  set(seen "")
  set(todo ${target})
  set(found "")
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(links ${t} LINK_LIBRARIES)
    foreach(l IN LISTS links)
      if(l MATCHES "^Qt6::(Widgets|PrintSupport)$")
        set(found "${t} links ${l}")
        break()
      endif()
      if(l MATCHES "^tarvel_")
        list(APPEND todo ${l})
      endif()
    endforeach()
    if(found)
      break()
    endif()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(tarvel_check_layers)
  set(problems "")
  foreach(var IN LISTS tarvel_layered_libraries)
    if(NOT TARGET ${var})
      list(APPEND problems "library ${var} is missing")
      continue()
    endif()
    tarvel_project_links(${var} links)
    foreach(l IN LISTS links)
      if(NOT l IN_LIST tarvel_allowed_${var})
        list(APPEND problems "${var} links ${l}, a library of its own layer or above")
      endif()
    endforeach()
    if(NOT var IN_LIST tarvel_widget_libraries)
      tarvel_reaches_widgets(${var} widgets)
      if(widgets)
        list(APPEND problems "${var} reaches widgets (${widgets})")
      endif()
    endif()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layer rules broken (cmake/layers.cmake):\n  ${text}")
  endif()
endfunction()

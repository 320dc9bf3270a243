# The libraries and tools are built as unity builds: their files are
# compiled eight at a time, one translation unit per batch, so that the
# headers a batch shares are read and compiled once instead of eight times.
# Measured on the sanitizer build, a library's files then take about half
# the compile time they take one by one.

# Files of one library then share one translation unit: two files that each
# define a file-local helper of the same name (a static function, a name in
# an anonymous namespace) no longer compile together. Such files are built
# on their own: they are named below (paths from the source root). A new
# file that clashes shows as a redefinition error in a unity_N_cxx.cxx
# batch: add the file that the error names here (or give the helper a name
# of its own). A file added or kept apart shifts the files after it into
# other batches, so one change can bring another pair together.

option(NAV_UNITY "Build the libraries and tools as unity builds" ON)
set(CMAKE_UNITY_BUILD ${NAV_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

set(NAV_UNITY_APART
  DataCore/Database/names/HuffmanText.cpp
  DataCore/Database/records/CityTable.cpp
  DataCore/Database/records/Faces.cpp
  DataCore/Database/records/MapInfo.cpp
  DataCore/Database/roads/CrossingPaths.cpp
  DataCore/Database/roads/Headings.cpp
  DataCore/Database/roads/RoadLists.cpp
  DataCore/Database/roads/Roundabouts.cpp
  DataCore/Database/spatial/NearestSearch.cpp
  DataCore/Database/spatial/QuadTree.cpp
  DataCore/Database/streets/Location.cpp
  DataCore/Database/streets/Streets.cpp
  app/GameEnvironment.cpp
  app/environment/EnvironmentServices.cpp
  app/environment/EnvironmentTrips.cpp
  device/sound/SoundRecorder.cpp
  foundation/files/IniFileReader.cpp
  foundation/geometry/MapDistance.cpp
  foundation/text/Collation.cpp
  foundation/text/Hash.cpp
  foundation/text/Utf8String.cpp
  graphics/GameFrame/FRAMECOMMON/UniqueResourceManager.cpp
  graphics/fonts/SpriteFont.cpp
  graphics/images/GifDecoder.cpp
  graphics/transitions/TransitionManager.cpp
  guidance/InstructionBuilder.cpp
  guidance/InstructionGenerator.cpp
  guidance/InstructionVoice.cpp
  guidance/Roundabouts.cpp
  guidance/lanes/LaneInfoRenderer.cpp
  music/mp3/MP3Lists.cpp
  music/mp3/MP3Playback.cpp
  music/mp3/TagReader.cpp
  phone/bluetooth/BluetoothEnableDisable.cpp
  phone/bluetooth/ScriptedDiscovery.cpp
  poi/PoiDatabase.cpp
  poi/corrections/MapPatchStore.cpp
  positioning/PositioningLog.cpp
  positioning/RecordSources.cpp
  positioning/fusion/PositionAlgorithm.cpp
  positioning/fusion/SpeedPitchAlgorithm.cpp
  positioning/fusion/SpeedPitchFilter.cpp
  positioning/odometer/TicksDistanceAlgorithm.cpp
  positioning/preprocess/Filter.cpp
  reflection/core/PacketDispatcher.cpp
  render/renderer/JunctionViewRoads.cpp
  render/renderer/MapRenderer.cpp
  render/renderer/MapVectorOverlay.cpp
  routing/route/RouteInfoBuilder.cpp
  routing/route/RouteQueries.cpp
  routing/route/RouteTimes.cpp
  routing/search/RouteFinder.cpp
  routing/search/RouteFinderCosts.cpp
  routing/search/RouteFinderZones.cpp
  screens/destination/localsearch/SearchResults.cpp
  screens/destination/poi/PoiCategoryList.cpp
  screens/destination/poi/PoiHotlist.cpp
  screens/destination/poi/PoiMenu.cpp
  screens/destination/poi/PoiResultList.cpp
  screens/destination/selector/LocationSelector.cpp
  screens/destination/selector/SelectorFlows.cpp
  screens/destination/steppers/LocationPreview.cpp
  screens/drivingview/InstructionPanel.cpp
  screens/drivingview/MapArea.cpp
  screens/drivingview/MapViewSetup.cpp
  screens/drivingview/MovingMapActions.cpp
  screens/drivingview/MovingMapCommands.cpp
  screens/drivingview/MovingMapDrawing.cpp
  screens/drivingview/MovingMapGadget.cpp
  screens/drivingview/MovingMapLayout.cpp
  screens/drivingview/Overlays.cpp
  screens/drivingview/PictureLane.cpp
  screens/drivingview/RouteBarFields.cpp
  screens/drivingview/SignpostPanel.cpp
  screens/drivingview/StatusBar.cpp
  screens/drivingview/StatusBarFeed.cpp
  screens/drivingview/TrafficBar.cpp
  screens/drivingview/VolumeSlider.cpp
  screens/drivingview/panelstatus/PanelsStatusOnline.cpp
  screens/drivingview/panelstatus/PanelsStatusSummary.cpp
  screens/drivingview/routestatus/StatusGadget.cpp
  screens/drivingview/routestatus/StatusGadgetLayout.cpp
  screens/drivingview/routestatus/StatusOverviewMap.cpp
  screens/drivingview/routestatus/StatusQuestions.cpp
  screens/html/about/LegalWarning.cpp
  screens/html/documents/BrowseFiles.cpp
  screens/html/documents/DocBrowser.cpp
  screens/html/images/ImageBrowser.cpp
  screens/html/images/ImageList.cpp
  screens/html/manual/ManualReader.cpp
  screens/html/manual/ManualResults.cpp
  screens/html/manual/ManualSearch.cpp
  screens/info/Tutorial.cpp
  screens/info/WhereAmI.cpp
  screens/mainmenu/MainMenuCorrections.cpp
  screens/mainmenu/MainMenuDispatch.cpp
  screens/mainmenu/MainMenuFlows.cpp
  screens/mainmenu/MainMenuGadget.cpp
  screens/mainmenu/MainMenuItems.cpp
  screens/mainmenu/MainMenuNavigateTo.cpp
  screens/mainmenu/MainMenuOnline.cpp
  screens/mainmenu/MainMenuPeripherals.cpp
  screens/mainmenu/MainMenuPictures.cpp
  screens/mainmenu/MainMenuPlaces.cpp
  screens/mainmenu/MainMenuResume.cpp
  screens/mainmenu/MainMenuSafety.cpp
  screens/mainmenu/MainMenuServices.cpp
  screens/mainmenu/MainMenuSettings.cpp
  screens/mainmenu/MainMenuStates.cpp
  screens/mainmenu/MainMenuToggles.cpp
  screens/mainmenu/MainMenuVoice.cpp
  screens/mainmenu/MapLists.cpp
  screens/mainmenu/MenuList.cpp
  screens/mapbrowse/MapBrowseDrawing.cpp
  screens/mapbrowse/MapBrowseGadget.cpp
  screens/mapbrowse/MapBrowseInput.cpp
  screens/mapbrowse/MapBrowseSelection.cpp
  screens/mapbrowse/MapMenuGadget.cpp
  screens/mappoint/MapShowPointLayout.cpp
  screens/mappoint/MapShowPointTurns.cpp
  screens/music/MusicMenu.cpp
  screens/music/NowPlaying.cpp
  screens/preferences/DeviceSettings.cpp
  screens/preferences/DrivingBreakMenu.cpp
  screens/preferences/GpsStatus.cpp
  screens/preferences/LanguageHotlist.cpp
  screens/preferences/OptionScreens.cpp
  screens/preferences/PreferenceScreens.cpp
  screens/preferences/RouteTypeScreens.cpp
  screens/preferences/SafetyScreens.cpp
  screens/preferences/Setters.cpp
  screens/preferences/StatusScreens.cpp
  screens/preferences/TemporaryCorrectionScreens.cpp
  screens/preferences/TripReportingScreens.cpp
  screens/traffic/paneltraffic/PanelsTrafficInfoGadget.cpp
  screens/voices/SoundBrowser.cpp
  screens/voices/VoiceChooser.cpp
  screens/voices/VoiceList.cpp
  screens/voices/VoiceRecordingScreen.cpp
  search/LocationLists.cpp
  search/NameFinder.cpp
  search/PostcodeFile.cpp
  search/SmartIndex.cpp
  services/request/RequestHandler.cpp
  tasks/DisplayErrorsTask.cpp
  tasks/FrequentDestinationsTask.cpp
  tasks/MapShareTask.cpp
  tasks/PlanRouteTask.cpp
  tasks/PreviewRouteTask.cpp
  tasks/ServiceConnectionTask.cpp
  tasks/VoiceTasks.cpp
  tasks/corrections/MapCorrectionsTask.cpp
  tasks/corrections/MapErrorReportTask.cpp
  tasks/corrections/TimeDependantTask.cpp
  tasks/script/ScriptStatements.cpp
  tasks/script/SdkUiTask.cpp
  tools/mapc/TrafficTables.cpp
  tools/mapwriter/DividedRoads.cpp
  tools/mapwriter/HouseNumberWriter.cpp
  tools/mapwriter/LineWriter.cpp
  tools/mapwriter/PhonemeWriter.cpp
  tools/spritegen/SpriteArt.cpp
  tracking/TrackerFix.cpp
  tracking/reminders/DrivingLaneWarning.cpp
  tracking/trips/TripComputer.cpp
  traffic/location/PathManagers.cpp
  traffic/location/PxlrCandidates.cpp
  traffic/location/PxlrRouteFinder.cpp
  traffic/location/TmcMapManager.cpp
  traffic/receiver/Pxmp.cpp
  traffic/receiver/RdsTmcTuner.cpp
  traffic/roadconditions/RoadConditionServices.cpp
  traffic/sources/RdsProvider.cpp
  traffic/store/TrafficInformationManager.cpp
  traffic/store/TrafficManager.cpp
  ui/framework/GadgetController.cpp
  ui/framework/TitledGadget.cpp
  ui/generic/IconMenu.cpp
  ui/generic/ImageScreens.cpp
  ui/generic/ListBrowser.cpp
  ui/generic/ListKeyboard.cpp
  ui/generic/ListSearch.cpp
  ui/generic/QueryDialog.cpp
  ui/generic/ScriptScreens.cpp
  ui/generic/SliderGadget.cpp
)

# Marks the files kept apart in every folder that may hold their target.
function(nav_unity_exceptions)
  if(NOT NAV_UNITY)
    return()
  endif()
  set(dirs "${CMAKE_SOURCE_DIR}")
  set(todo "${CMAKE_SOURCE_DIR}")
  while(todo)
    list(POP_FRONT todo dir)
    get_property(subs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subs})
    list(APPEND todo ${subs})
  endwhile()
  set(files "")
  foreach(f ${NAV_UNITY_APART})
    list(APPEND files "${CMAKE_SOURCE_DIR}/${f}")
  endforeach()
  if(files)
    set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# The layer table: every library and the libraries it may use directly, lowest first.
# A library may name only libraries above its own line. korvask_library() links exactly these;
# scripts/check_layers holds every include and every link in the tree against them.
#
# A true call into a higher layer goes through the lower library's hooks record (as
# vehicle/race_services.h does), filled at start-up from app/.
#
#             library     may use
korvask_layer(engine)
korvask_layer(platform    engine)
korvask_layer(core        platform engine)
korvask_layer(backend     core platform engine)
korvask_layer(network     backend core platform engine)
korvask_layer(vehicle     network core platform engine)
korvask_layer(ui          network backend core platform engine)
korvask_layer(sandbox     core platform engine)
korvask_layer(social      network backend core platform engine)
korvask_layer(race        ui vehicle network backend core platform engine)
korvask_layer(legacy      vehicle network backend core platform engine)
korvask_layer(frontend    legacy race ui vehicle network backend core platform engine)
korvask_layer(garage      frontend race ui vehicle network backend core platform engine)
korvask_layer(campaign    garage frontend race ui vehicle network backend core platform engine)
korvask_layer(social_ui   social campaign garage frontend race ui vehicle network backend core platform engine)
# The local backend: the server side of the same wire, beside the game rather than above it.
korvask_layer(server      core platform engine)
# Fuzz targets: a leaf beside everything, calling the decoders of every library.
korvask_layer(fuzz        server social_ui social campaign garage frontend legacy race ui vehicle network sandbox backend core platform engine)

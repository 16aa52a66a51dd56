/*
 * Calls the three registration routines once, in the order the header requires, and does nothing
 * else.
 */
#include "gis/dmvs/WebServiceBindings.h"

#include "console/soap/ControllerFactory.h"
#include "gis/dmvs/R19VyhotoveniDatovychSad.h"
#include "gis/dmvs/R32ValidaceVstupnichSouboru.h"

void RegisterWebServiceBindings()
{
    RegisterLumerixController();
    RegisterR32ValidaceVstupnichSouboru();
    RegisterR19VyhotoveniDatovychSad();
}

// The traffic screens' adapters over the environment's traffic manager:
// InstallTrafficScreens(manager) makes them and names them to the traffic
// screen, the driving view, the route status screen and the panels;
// InstallTrafficScreens(nullptr) takes them back before the manager goes.
// The environment calls it through its traffic-manager hook.
#pragma once

class CTrafficManager;
class CTrafficScreensBridge;

void InstallTrafficScreens(CTrafficManager* aManager);
// The adapters in use (null while no manager is installed).
CTrafficScreensBridge* InstalledTrafficScreens();

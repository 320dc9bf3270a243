// The traffic screens' classes for the gadget factory: the traffic menu
// (317), the waiting screen of a traffic update (232), the traffic device
// notice (246), and the home and work traffic screen (316) of the
// destination screens, which is named its way to traffic here. The traffic
// information screen (84) is contributed with its panel form by the
// driving view's panel screens.
#pragma once

void AddTrafficScreenClasses();

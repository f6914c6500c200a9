#include "modules/winpresent/scene_fader_factory.h"

ref_ptr<IKSceneFader> MakeSceneFader(IKDisplay* /*display*/) { return ref_ptr<IKSceneFader>(); }

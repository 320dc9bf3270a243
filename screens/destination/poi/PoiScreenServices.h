// What the point-of-interest screens ask of services that other parts of
// the system provide: the safety-camera service (its cameras, whether the
// map's own cameras are to be searched too, and its change reports), the
// fuel-price service (its status and connection, the price download), and
// the phone's rule for numbers dialled in international form. Each is
// installed by its owner; none installed means: no service cameras (the
// map's speed cameras are searched), no fuel-price download (the menu says
// the update failed), and numbers dialled as they are stored locally.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class COSALActive;

// The point-of-interest screens' own names: the driving view's status
// panels keep finders of the same names for themselves.
namespace destpoi {

// ---- safety cameras

// One camera of the service.
struct CCameraData {
    int32_t iType = 0;     // the service's camera type (0 mobile)
    TPoint iPosition;
    int32_t iRemoval = 0;  // a report that the camera at the position is gone
    int32_t iKind = 0;     // the service's kind word
};

class CCameraEventObserver {
public:
    virtual ~CCameraEventObserver() = default;
    virtual void OnCamerasChanged() = 0;
    // The camera at aIndex left the list (the later ones moved down by one).
    virtual void OnCameraRemoved(int32_t aIndex) = 0;
};

class ICameraManager {
public:
    virtual ~ICameraManager() = default;
    virtual int32_t CameraCount() = 0;
    // 1 and the camera, 0 outside the list.
    virtual int32_t CameraAt(int32_t aIndex, CCameraData& aOut) = 0;
    // Whether the map's camera points of interest are searched too.
    virtual int32_t SearchesMapCameras() = 0;
    virtual void AddObserver(CCameraEventObserver* aObserver) = 0;
    virtual void RemoveObserver(CCameraEventObserver* aObserver) = 0;
};
void SetCameraManager(ICameraManager* aManager);
ICameraManager* CameraManager();

// The warner's kind of a service camera type: 0 -> 1 (mobile), 1 -> 0
// (fixed), 2 -> 2, 3 -> 7, 4 -> 8, 5 -> 3, 8 -> 4, 10 -> 6, 11 -> 9, 12 -> 10,
// 13 -> 11, any other -> 5 (miscellaneous).
int32_t CameraTypeToWarnerKind(int32_t aType);

// ---- fuel prices

class IFuelPriceService {
public:
    // Answers of RequestUpdate.
    enum : int32_t { EStarted = 1, EFinished = 3, EAlreadyRunning = 5 };
    // States of a request and of a result.
    enum : int32_t { EStateDone = 1, EStateFailed = 2 };
    // Errors of a result.
    enum : int32_t { EErrorTypeNotAvailable = 204, EErrorWrongVersion = 600 };

    virtual ~IFuelPriceService() = default;
    // The status of the fuel-price service (online service 24) and the type
    // of its data connection (-1 none).
    virtual int32_t ServiceStatus() = 0;
    virtual int32_t ConnectionType() = 0;
    // Asks for the prices around aPoint of fuel type aFuelType, for the
    // location (0), the route (1) or the whole map (2).
    virtual int32_t RequestUpdate(const TPoint& aPoint, int32_t aFuelType, int32_t aKind) = 0;
    // The request running or last run (null none) and its state.
    virtual COSALActive* Request() = 0;
    virtual int32_t RequestState() = 0;
    // The outcome of the last request.
    virtual void Result(int32_t& aState, int32_t& aError, int32_t& aSuccess) = 0;
};
void SetFuelPriceService(IFuelPriceService* aService);
IFuelPriceService* FuelPriceService();

// ---- phone numbers

// Whether a number for a point must be dialled in international form.
using TInternationalNumberTest = int32_t (*)(const TPoint& aPoint);
void SetInternationalNumberTest(TInternationalNumberTest aTest);
int32_t NeedsInternationalNumber(const TPoint& aPoint);

}  // namespace destpoi

// The camera of a frame: the cockpit, first-person, sight and external cameras, the attitude values,
// the render origin and the world-to-view transform.
#include "hud/view_fixture.h"

#include "data/object_definitions.h"
#include "models/mesh.h"
#include "support/fp_gear_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double two_30 = 1073741824.0;

class Camera : public ViewTest {
  protected:
    // Places the camera and converts it, as the scene drawing does; the region drawn.
    Region* Place()
    {
        WorldObject* object = nullptr;
        Region* drawn = camera_place(object);
        view_object = object;
        camera_view_conversion();
        return drawn;
    }
    // The camera's forward, second and up axes in world terms once it is converted: its rows 2, 0, 1.
    static Vector3d Axis(int row)
    {
        const float* r = camera_transform.rotation[row];
        return Vector3d(r[0], r[1], r[2]);
    }
    static Vector3d Forward() { return Axis(2); }
    // A world point in view space.
    static Vector3d InView(const Vector3d& w)
    {
        return camera_transform.RotateVector(w.Minus(render_origin)).Plus(camera_transform.translation);
    }
    // The eye: the view origin less the camera's offset.
    static Vector3d Eye() { return view_origin.Minus(camera_offset); }
    static Vector3d CameraPosition()
    {
        Vector3d eye;
        camera_position(eye);
        return eye;
    }

    WorldObject* view_object = nullptr;
    ObjectDefinition definition;
};

void expect_near(const Vector3d& a, const Vector3d& b, double tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(Camera, FrontViewsPitchTheCameraAndRaiseTheHorizon)
{
    MakePlayer(FIGHTER);
    std::int32_t c, s;
    sin_cos_binary_angle(c, s, 0xFD800000u); // 3.515625 degrees down, as the sine table gives it
    struct Case {
        int mode, width, height, centre;
    } cases[] = {{6, 640, 480, 220},  {6, 1024, 768, 352}, {0, 640, 480, 220},  {12, 800, 600, 275},
                 {18, 640, 480, 220}, {7, 640, 480, 240},  {31, 640, 480, 240}, {32, 1024, 768, 384}};
    for (const Case& k : cases) {
        view_mode = k.mode;
        screen_width = k.width;
        screen_height = k.height;
        Place();
        EXPECT_EQ(view_centre_y, k.centre) << k.mode << " " << k.height;
        const bool front = k.mode % 6 == 0 && k.mode < 24;
        EXPECT_NEAR(Forward().z, front ? s / two_30 : 0.0, 1e-7) << k.mode;
    }
    EXPECT_NEAR(s / two_30, -0.0582583, 1e-6);
}

TEST_F(Camera, TheRenderOriginFollowsAFarCamera)
{
    MakePlayer(FIGHTER);
    view_mode = 32; // no turn
    ShipRecord neighbour;
    struct Case {
        double x;
        bool jumps;
    } cases[] = {{40000.0, true}, {20000.0, false}, {-30000.5, true}};
    for (const Case& c : cases) {
        render_origin = Vector3d();
        player->position = Vector3d(c.x, 0.0, 0.0);
        Place();
        EXPECT_EQ(render_origin.x, c.jumps ? c.x : 0.0) << c.x;
        if (!c.jumps) continue;
        // A neighbour 10 units off stays 10 units from the eye in view space.
        const Vector3d v = InView(Vector3d(c.x, 10.0, 0.0));
        EXPECT_NEAR(v.Length(), 10.0, 1e-5) << c.x;
    }
}

TEST_F(Camera, TheViewTransformTakesTheAxesAsRowsAndPutsTheEyeAtTheOrigin)
{
    MakePlayer(COMMAND);
    definition.cockpit_position = Vector3d(2.0, -0.5, 1.0);
    player->definition = &definition;
    player->position = Vector3d(500.0, -20.0, 7.0);
    player->orientation.RotateZ(0x15000000u);
    player->orientation.RotateY(0x03000000u);
    player->orientation.RotateX(0x21000000u);
    view_mode = 32; // no turn: the camera is the player's orientation
    render_origin = Vector3d(510.0, -20.0, 7.0);
    Place();
    const float(&o)[3][3] = player->orientation.rotation;
    for (int k = 0; k < 3; ++k) {
        // Rows: the second axis, up, forward.
        EXPECT_EQ(camera_transform.rotation[0][k], o[k][1]);
        EXPECT_EQ(camera_transform.rotation[1][k], o[k][2]);
        EXPECT_EQ(camera_transform.rotation[2][k], o[k][0]);
    }
    const Vector3d eye = player->position.Plus(player->orientation.RotateVector(definition.cockpit_position));
    // The eye maps to the view's origin; camera_position is the eye whether or not the render origin
    // has caught up with the view origin (the depth sort, the stars and the planet's time measure from it).
    expect_near(InView(eye), Vector3d(), 1e-4, "eye in view");
    expect_near(view_origin, player->position, 0.0, "view origin");
    expect_near(CameraPosition(), eye, 1e-4, "eye, render origin 10 units off");
    render_origin = view_origin.Plus(Vector3d(-25000.0, 8000.0, 3000.0)); // within the 30000 units
    Place();
    ASSERT_NE(render_origin.x, view_origin.x) << "the render origin stays";
    expect_near(InView(eye), Vector3d(), 1e-2, "eye in view, far render origin");
    expect_near(CameraPosition(), eye, 1e-2, "eye, far render origin");
    render_origin = view_origin;
    Place();
    expect_near(CameraPosition(), eye, 1e-4, "eye");
    // A point ahead is straight ahead in view space.
    const Vector3d ahead = InView(eye.Plus(matrix_column(player->orientation.rotation, 0).Times(50.0f)));
    expect_near(ahead, Vector3d(0.0, 0.0, 50.0), 1e-3, "ahead");
}

TEST_F(Camera, RearViewsSitBehindTheModel)
{
    // The rear views add the model's diagonal to the eye's distance; a fighter's twice unless option bit 1
    // is set.
    struct Case {
        Kind kind;
        int mode;
        std::uint8_t options;
        double behind;
    } cases[] = {{FIGHTER, 7, 0, 10.0}, {FIGHTER, 7, 2, 5.0}, {COMMAND, 1, 0, 5.0},
                 {SHUTTLE, 13, 0, 5.0}, {OTHER, 19, 0, 0.0},  {FIGHTER, 6, 0, 0.0}};
    for (const Case& c : cases) {
        MakePlayer(c.kind);
        player->model = new ModelNode;
        player->model->box_diagonal = 5.0f;
        player->option_byte = c.options;
        view_mode = c.mode;
        Place();
        EXPECT_NEAR(Eye().x, -c.behind, 1e-6) << c.mode;
        EXPECT_LT(Forward().x, c.mode == 6 ? 2.0 : -0.99) << c.mode; // the rear views look back
    }
}

TEST_F(Camera, ANavalCraftWithoutBarrelTagsKeepsItsOrientation)
{
    // A usable mount whose barrels give no tag vectors: the eye sits 3 above the mount's line, and the
    // line of no length leaves the craft's own orientation rather than an all-zero rotation.
    MakePlayer(OTHER);
    player->orientation.RotateZ(0x20000000u);
    definition.kind = 17; // naval, its IOD option on, its selected mount and mount 1 of group 0 there
    player->definition = &definition;
    player->iod_option = 1;
    player->mounts_built = 1;
    player->mounts[0].exists = player->mounts[1].exists = 1;
    view_mode = 32;
    Place();
    expect_near(Eye(), Vector3d(0.0, 0.0, 3.0), 1e-9, "eye");
    EXPECT_NEAR(Forward().Dot(matrix_column(player->orientation.rotation, 0)), 1.0, 1e-6);
}

TEST_F(Camera, FirstPersonEyeAtTheStanceOrThePovNode)
{
    MakePlayer(FOOT);
    view_mode = 26;
    player->position = Vector3d(1, 2, 3);
    player->aim_rotation.RotateZ(0x20000000u);
    Place();
    expect_near(Eye(), Vector3d(1, 2, 4.6), 1e-6, "standing eye"); // no character: standing
    // The character's stance: crouched, prone, swimming, standing.
    FpTestGear character;
    player->fp_character = character.get();
    for (auto [stance, height] : {std::pair{1, 0.9}, {2, 0.5}, {5, 0.5}, {3, 1.6}}) {
        character->posture = stance;
        Place();
        EXPECT_NEAR(Eye().z, 3.0 + height, 1e-6) << stance;
    }
    // The head turns the camera on the body, before the view's turn.
    Transform expected;
    Transform::Compose(expected, player->orientation, player->aim_rotation);
    expected.RotateZ(0x40000000u);
    EXPECT_NEAR(Forward().Dot(matrix_column(expected.rotation, 0)), 1.0, 1e-6);

    // The model's "~pov" node gives the eye, in model axes.
    player->model = new ModelNode;
    auto* pov = new ModelNode;
    pov->SetMesh(new Mesh("~POV"));
    Matrix m;
    m.SetTranslation(Vector(0.5f, 1.75f, 0.25f));
    pov->SetWorldTM(m);
    ASSERT_TRUE(player->model->AddChild(pov));
    Place();
    expect_near(Eye(), Vector3d(1.25, 1.5, 4.75), 1e-6, "pov eye");
    // An officer holding weapon item 12 looks from 0.12 higher; item 10 has no correction.
    player->crew_index = 4;
    character.hold(12);
    Place();
    expect_near(Eye(), Vector3d(1.25, 1.5, 4.75 + double(0.12f)), 1e-6, "officer's eye");
    character.hold(10);
    Place();
    expect_near(Eye(), Vector3d(1.25, 1.5, 4.75), 1e-6, "no correction");
    player->fp_character = nullptr;
    // With the statistics on, the debug offset moves it and is shown.
    show_statistics = 1;
    camera_offset_add(0.0f, 0.0f, 0.5f);
    camera_offset_add(0.25f, 0.0f, 0.0f);
    Place();
    expect_near(Eye(), Vector3d(1.0, 1.5, 4.25), 1e-6, "debug eye");
    expect_near(eye_offset_shown, Vector3d(0.0, 0.5, -1.25), 1e-6, "shown offset");
}

TEST_F(Camera, EyeCorrectionsByRoleAndWeapon)
{
    struct Case {
        int role, item;
        bool found;
        float x, y, z;
    } cases[] = {
        {0x1007, 10, false, 0, 0, 0},
        {0x1007, 12, true, 0.0f, 0.0f, -0.12f},
        {0x1007, 1, true, -0.09f, 0.02f, -0.05f},
        {0x1007, 17, true, -0.09f, 0.02f, -0.05f},
        {0x1008, 4, true, -0.02f, 0.03f, -0.04f},
        {0x1008, 5, false, 0, 0, 0},
        {0x1009, 9, true, -0.01f, 0.0f, -0.08f},
        {0x100A, 11, true, -0.01f, 0.02f, -0.15f},
        {0x100B, 1, false, 0, 0, 0},
        {0x100C, 20, true, 0.06f, 0.0f, 0.18f},
        {0x100C, 21, true, -0.04f, 0.01f, -0.10f},
        {0x100C, 22, true, 0.06f, 0.0f, 0.18f},
        {0x100D, 13, true, -0.02f, 0.01f, -0.18f},
        {0x100F, 6, true, 0.02f, 0.0f, -0.09f},
        {0x100E, 10, false, 0, 0, 0},
        {0x1010, 1, false, 0, 0, 0},
        {0x1007, -1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Vector3d v(9, 9, 9);
        EXPECT_EQ(first_person_eye_correction(c.role, c.item, v), c.found) << std::hex << c.role << " " << c.item;
        if (!c.found) continue;
        // Single-precision constants, widened.
        EXPECT_EQ(v.x, double(c.x));
        EXPECT_EQ(v.y, double(c.y));
        EXPECT_EQ(v.z, double(c.z));
    }
}

TEST_F(Camera, TheSightCameraTakesOverOnlyWhileZoomedOrEnhanced)
{
    MakePlayer(FOOT);
    view_mode = VIEW_ON_FOOT;
    player->aim_rotation.RotateZ(0x10000000u);
    Transform body_and_head;
    Transform::Compose(body_and_head, player->orientation, player->aim_rotation);
    const Vector3d head_forward = matrix_column(body_and_head.rotation, 0);

    // Zoom 1.0 and the vision enhancer off: the head's camera, no turn.
    Place();
    EXPECT_NEAR(Forward().Dot(head_forward), 1.0, 1e-6);
    // Zoomed: straight ahead of the body.
    weapon_zoom = 2.0f;
    Place();
    EXPECT_NEAR(Forward().x, 1.0, 1e-6);
    // The vision enhancer without a weapon in hand: along the head.
    weapon_zoom = 1.0f;
    player->die_active = 1;
    Place();
    EXPECT_NEAR(Forward().Dot(head_forward), 1.0, 1e-6);
}

TEST_F(Camera, AttitudeWordsOfTheCamera)
{
    MakePlayer(FIGHTER);
    view_mode = 32;
    struct Case {
        std::uint32_t yaw, pitch;
        std::uint16_t heading_word, pitch_word;
    } cases[] = {
        {0, 0, 0x0000, 0x0000},
        {0x80000000u, 0, 0x8000, 0x0000},
        // Straight up: the sine is held inside the int range, the pitch's cosine is 0 and the ratios
        // keep the values of the frame before (facing -x).
        {0, 0x40000000u, 0x8000, 0x4000},
    };
    std::int32_t ratios[4] = {};
    for (const Case& c : cases) {
        player->orientation = Transform();
        player->orientation.RotateZ(c.yaw);
        player->orientation.RotateY(c.pitch);
        Place();
        EXPECT_EQ(std::uint16_t(player->view_heading_angle), c.heading_word) << std::hex << c.yaw;
        EXPECT_EQ(std::uint16_t(player->view_pitch), c.pitch_word) << std::hex << c.pitch;
        EXPECT_EQ(player->view_roll_angle, 0);
        if (c.pitch != 0) continue;
        EXPECT_EQ(player->view_pitch_cos, 0x40000000);
        ratios[0] = player->view_roll[0];
        ratios[1] = player->view_roll[1];
        ratios[2] = player->view_heading[0];
        ratios[3] = player->view_heading[1];
    }
    EXPECT_EQ(player->view_pitch_cos, 0);
    EXPECT_EQ(player->view_pitch_sin, 0x3FFFFFFF);
    EXPECT_EQ(player->view_roll[0], ratios[0]);
    EXPECT_EQ(player->view_roll[1], ratios[1]);
    EXPECT_EQ(player->view_heading[0], ratios[2]);
    EXPECT_LT(ratios[2], -0x3FFF0000);
    EXPECT_EQ(player->view_heading[1], ratios[3]);

    // Rolled by 30 degrees: the roll's sine and cosine, and its word.
    player->orientation = Transform();
    player->orientation.RotateX(0x15555555u);
    Place();
    EXPECT_NEAR(player->view_roll[0] / two_30, 0.8660254, 1e-2);
    EXPECT_NEAR(std::fabs(player->view_roll[1] / two_30), 0.5, 1e-2);
    EXPECT_NEAR(std::abs(std::int16_t(player->view_roll_angle)), 0x1555, 0x20);
}

TEST_F(Camera, ExternalSubModes)
{
    MakePlayer(FIGHTER);
    player->position = player->orientation.translation = Vector3d(100, 0, 0);
    ShipRecord other;
    other.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    other.radius = 4.0f;
    other.region = &region;
    other.position = other.orientation.translation = Vector3d(100, 300, 0);
    player->hud_target = &other;
    set_chase_view(0, CHASE_LOCKED, 2.0f);

    // Locked: behind the player along its turned axis, 2 x distance x radius away.
    Place();
    EXPECT_EQ(view_object, player.get());
    EXPECT_NEAR(Eye().Minus(player->position).Length(), 40.0, 0.05);
    EXPECT_LT(Eye().x, 100.0);
    const Vector3d locked_eye = Eye();

    // Tactical: the camera looks at the selected object from behind the player.
    view_sub_mode = CHASE_TACTICAL;
    Place();
    EXPECT_EQ(camera_lookat, &other);
    EXPECT_NEAR(Forward().y, 1.0, 1e-6);
    EXPECT_NEAR(Eye().Minus(player->position).Length(), 40.0, 1e-3);
    EXPECT_LT(Eye().y, 0.0);
    // Reverse tactical: from behind the selected object toward the player, at its radius.
    view_sub_mode = CHASE_REVERSE_TACTICAL;
    Place();
    EXPECT_NEAR(Forward().y, -1.0, 1e-6);
    EXPECT_NEAR(Eye().Minus(other.position).Length(), 16.0, 1e-3);
    // A look-at object in another region: the locked view.
    Region elsewhere;
    other.region = &elsewhere;
    for (int sub : {CHASE_TACTICAL, CHASE_REVERSE_TACTICAL}) {
        view_sub_mode = sub;
        Place();
        expect_near(Eye(), locked_eye, 1e-6, "locked stand-in");
    }

    // Static: the camera stays at chase_point and turns to the object; on the object itself (where the
    // locked view left it) it keeps the orientation it has instead of collapsing.
    view_sub_mode = CHASE_STATIC;
    chase_point = Vector3d(100, 0, 50);
    Place();
    expect_near(Eye(), chase_point, 1e-9, "static eye");
    EXPECT_NEAR(Forward().z, -1.0, 1e-6);
    chase_point = player->position;
    Place();
    EXPECT_NEAR(Axis(0).Length(), 1.0, 1e-5);
    EXPECT_NEAR(Axis(1).Length(), 1.0, 1e-5);
    EXPECT_NEAR(Forward().Length(), 1.0, 1e-5);

    // Spectator: at the spectator point in the spectator region; without one, the player's region.
    view_sub_mode = CHASE_SPECTATOR;
    spectator_point = Vector3d(7, 8, 9);
    chase_angles = ChaseAngles();
    chase_distance = 45.72f;
    EXPECT_EQ(Place(), &region);
    EXPECT_NEAR(Eye().x, 7.0 - 45.72, 1e-4);
    spectator_region = &elsewhere;
    EXPECT_EQ(Place(), &elsewhere);
    view_sub_mode = CHASE_LOCKED;
    EXPECT_EQ(Place(), &region);
    EXPECT_EQ(spectator_region, nullptr); // forgotten outside the spectator sub-mode

    // A camera target: its region and orientation.
    camera_target = &other;
    chase_distance = 2.0f;
    EXPECT_EQ(Place(), &elsewhere);
    EXPECT_EQ(view_object, &other);
    EXPECT_NEAR(Eye().Minus(other.position).Length(), 16.0, 1e-3);
}

TEST_F(Camera, TheRegionDrawnAndNoPlayer)
{
    Region tactical;
    EXPECT_EQ(Place(), nullptr);
    EXPECT_EQ(view_object, nullptr);
    tacops_region = &tactical;
    EXPECT_EQ(Place(), &tactical);
    MakePlayer(SHUTTLE);
    view_mode = 12;
    EXPECT_EQ(Place(), &tactical);
    tacops_region = nullptr;
    EXPECT_EQ(Place(), &region);
    EXPECT_EQ(view_object, player.get());
}

} // namespace

# The claw machine's pile as bench/claw_pile_bench.cpp builds it: the machine's ten walls and 26 bodies
# (8 plush spheres of 0.25 m, 0.4 kg and 18 balls of 0.17 m, 0.2 kg, with their frictions and drags),
# dropped in a loose grid under gravity 90 m/s^2 at 50 physics steps a second. Run with --fixed-fps 60:
# ten seconds to settle, then FRAMES frames are timed and one line is printed:
#   godot_pile frame_us=<microseconds per frame> awake=<bodies awake> bodies=<bodies>
# Arguments after "--": frames=N (2000), copies=N (machines side by side, 1), mode=falling: instead, the pile
# is dropped anew and its first 60 frames timed (every body awake), then cleared away, as claw_pile_bench's
# Falling does, until FRAMES frames are timed; awake counts the bodies awake at the last timed frame.
extends Spatial

const SETTLE = 600
const DROP = 60
var frames = 2000
var copies = 1
var falling = false
var count = 0
var start = 0
var timed = 0
var spent = 0
var dropped_at = -1
var last_awake = 0
var bodies = []


func _ready():
	for a in OS.get_cmdline_args():
		if a.begins_with("frames="):
			frames = int(a.substr(7, -1))
		elif a.begins_with("copies="):
			copies = int(a.substr(7, -1))
		elif a == "mode=falling":
			falling = true
	for c in range(copies):
		add_walls(10.0 * c)
	if not falling:
		for c in range(copies):
			add_pile(10.0 * c)


func add_wall(at, scale):
	var body = StaticBody.new()
	var shape = CollisionShape.new()
	var box = BoxShape.new()
	box.extents = scale * 0.5
	shape.shape = box
	body.add_child(shape)
	body.translation = at
	add_child(body)


func add_walls(x):
	var o = Vector3(x, 0, 0)
	add_wall(o + Vector3(0.4, -0.5, 0), Vector3(2.2, 1, 2.6))
	add_wall(o + Vector3(-1.1, -0.5, 0.4), Vector3(0.8, 1, 1.8))
	add_wall(o + Vector3(-1.75, 1.75, 0), Vector3(0.5, 4.5, 3.6))
	add_wall(o + Vector3(1.75, 1.75, 0), Vector3(0.5, 4.5, 3.6))
	add_wall(o + Vector3(0, 1.75, 1.55), Vector3(3.0, 4.5, 0.5))
	add_wall(o + Vector3(0, 1.6, -1.55), Vector3(3.0, 4.2, 0.3))
	add_wall(o + Vector3(-0.7, 0.3, -0.9), Vector3(0.08, 0.6, 0.8))
	add_wall(o + Vector3(-1.1, 0.3, -0.5), Vector3(0.8, 0.6, 0.08))
	add_wall(o + Vector3(-1.1, -1.8, -0.9), Vector3(0.8, 0.4, 0.8))
	add_wall(o + Vector3(0, -0.9, -2.05), Vector3(4.0, 2.2, 1.0))


func add_pile(x):
	var o = Vector3(x, 0, 0)
	for i in range(26):
		var plush = i < 8
		var layer = i / 9
		var k = i % 9
		var body = RigidBody.new()
		var shape = CollisionShape.new()
		var sphere = SphereShape.new()
		sphere.radius = 0.25 if plush else 0.17
		shape.shape = sphere
		body.add_child(shape)
		body.mass = 0.4 if plush else 0.2
		body.linear_damp = 0.4 if plush else 0.3
		body.angular_damp = 0.6 if plush else 0.4
		var material = PhysicsMaterial.new()
		material.friction = 0.8 if plush else 0.5
		body.physics_material_override = material
		body.translation = o + Vector3(-0.3 + 0.7 * (k % 3) + 0.1 * layer, 0.6 + 0.6 * layer, -0.8 + 0.85 * (k / 3) + 0.05 * layer)
		add_child(body)
		bodies.append(body)


func awake_bodies():
	var awake = 0
	for b in bodies:
		if not b.sleeping:
			awake += 1
	return awake


func _process(_delta):
	if falling:
		fall_frame()
		return
	count += 1
	if count == SETTLE:
		start = OS.get_ticks_usec()
	elif count == SETTLE + frames:
		var us = float(OS.get_ticks_usec() - start) / frames
		print("godot_pile frame_us=%.2f awake=%d bodies=%d" % [us, awake_bodies(), bodies.size()])
		get_tree().quit()


# One frame of the falling mode: a drop is timed from the frame it is made in to its 60th frame; the
# frame after clears it away (untimed) and the next drops the pile again.
func fall_frame():
	var now = OS.get_ticks_usec()
	if dropped_at >= 0:
		spent += now - start
		timed += 1
		if timed % DROP == 0:
			last_awake = awake_bodies()
			var n = bodies.size()
			for b in bodies:
				b.queue_free()
			bodies = []
			dropped_at = -1
			if timed >= frames:
				print("godot_pile frame_us=%.2f awake=%d bodies=%d" % [float(spent) / timed, last_awake, n])
				get_tree().quit()
			return
	elif count > 0:
		for c in range(copies):
			add_pile(10.0 * c)
		dropped_at = count
	count += 1
	start = OS.get_ticks_usec()

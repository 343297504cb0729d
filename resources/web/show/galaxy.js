// The "galaxy" scene (mode classic): the poster hangs in space among the stars of a spiral galaxy, the
// Earth turning beneath it. At the opening its tiles come together out of the galaxy; then the camera
// goes to each memory's tile in turn, the photo comes forward with its date and place, and goes back
// into the poster; after every twelve memories the camera steps back for an overview of the whole
// poster; at the closing it leaves the poster among the stars.
//
// Everything drawn is a function of the pass's time alone (no clock, no randomness between frames), so
// that a recording stepped frame by frame shows exactly what the same moment shows live.
import * as THREE from 'three';

import { isTile, posterSize } from './memories.js';
import { loadFirstImage, loadImage, withTimeout } from './requests.js';
import { passAt } from './timing.js';

const posterWidth = 10;       // world units across the poster
const closeDistance = 3.2;    // from a memory's tile to the camera
const cardDistance = 1.25;    // how far a memory comes forward of its tile
const overviewDistance = 15;  // from the poster to the camera in an overview
const verticalFov = 40;       // degrees, widened where a narrow picture would cut the poster
const background = 0x04060c;
// A picture waits this long for a memory's photo or detail tile before it is drawn without it.
const imageWait = 20000;

// Numbers that look random but are the same on every run: mulberry32 from a seed.
function numbers(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const clamp01 = x => Math.min(Math.max(x, 0), 1);
const smooth = x => {
  const t = clamp01(x);
  return t * t * (3 - 2 * t);
};
const easeInOut = x => {
  const t = clamp01(x);
  return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2;
};
// 0 before a, 1 after b, smooth between.
const ramp = (x, a, b) => (b <= a ? (x >= b ? 1 : 0) : smooth((x - a) / (b - a)));
// Fades in over [a, b] and out over [c, d].
const fade = (x, a, b, c, d) => Math.min(ramp(x, a, b), 1 - ramp(x, c, d));

const tileVertexShader = `
attribute vec3 scatter;
attribute float delay;
attribute float slot;
uniform float assemble;
uniform float focus;
varying vec2 vUv;
varying float vFocus;
varying float vArrived;
void main() {
  float arrived = smoothstep(delay, delay + 0.45, assemble);
  vec3 place = position + scatter * (1.0 - arrived);
  vUv = uv;
  vFocus = abs(slot - focus) < 0.5 ? 1.0 : 0.0;
  vArrived = arrived;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(place, 1.0);
}`;

// The atlas's colours go out unchanged: the tiles show the thumbnails as they are.
const tileFragmentShader = `
uniform sampler2D atlas;
uniform float hasAtlas;
uniform float dim;
uniform float focusWeight;
varying vec2 vUv;
varying float vFocus;
varying float vArrived;
void main() {
  vec3 colour = hasAtlas > 0.5 ? texture2D(atlas, vUv).rgb : vec3(0.22, 0.27, 0.36);
  float light = mix(1.0, 0.42, dim);
  light = mix(light, 1.12, vFocus * focusWeight);
  gl_FragColor = vec4(colour * light, clamp(vArrived * 2.5, 0.0, 1.0));
}`;

const glowVertexShader = `
varying vec3 vNormal;
void main() {
  vNormal = normalize(normalMatrix * normal);
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

const glowFragmentShader = `
varying vec3 vNormal;
void main() {
  float rim = pow(clamp(0.72 - dot(vNormal, vec3(0.0, 0.0, 1.0)), 0.0, 1.0), 2.6);
  gl_FragColor = vec4(0.36, 0.62, 1.0, 1.0) * rim;
}`;

// How many samples the textures' anisotropic filter takes, on the renderer's graphics. A graphics
// processor takes a few more samples a pixel, at a fixed cost. A software renderer (Mesa's llvmpipe,
// SwiftShader), the one computers without a working graphics driver draw with, may walk the whole
// footprint of a pixel instead: along the Earth's edge, where the map's coordinates of neighbouring
// pixels lie far apart, that is hundreds of thousands of texels, and one frame takes minutes. There, and
// where the graphics do not say what they are, the textures are filtered without it.
function anisotropyOf(renderer) {
  const gl = renderer.getContext();
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) ?? '') : '';
  if (name === '' || /llvmpipe|softpipe|lavapipe|swiftshader|software/i.test(name))
    return 1;
  return 4;
}

// A texture of a loaded picture, in the sRGB space photos are in.
function pictureTexture(image, anisotropy) {
  const texture = new THREE.Texture(image);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.anisotropy = anisotropy;
  texture.needsUpdate = true;
  return texture;
}

export class GalaxyScene {
  // `show` is the show document, `memories` the photo entries of the pass in order; the options are
  // {gentle, render, pixelRatio, width}. Throws when the computer cannot draw WebGL.
  constructor(canvas, show, memories, options) {
    this.show = show;
    this.memories = memories;
    this.options = options;
    this.canvas = canvas;
    this.renderer = new THREE.WebGLRenderer({
      canvas,
      antialias: true,
      powerPreference: 'high-performance',
      // A recorder copies what was drawn after the page has answered.
      preserveDrawingBuffer: Boolean(options.render),
    });
    this.renderer.setClearColor(background, 1);
    this.anisotropy = anisotropyOf(this.renderer);
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(verticalFov, 16 / 9, 0.05, 2000);

    const size = posterSize(show);
    this.scale = posterWidth / size.width;
    this.posterHeight = size.height * this.scale;
    this.slots = new Map(memories.map((photo, slot) => [photo.id, slot]));
    this.loads = new Map();  // memory → {photo, detail} promises of textures
    this.ready = new Map();  // memory → {photo, detail} textures once loaded
    this.detailLevel = 256;

    this.addStars();
    this.addGalaxy();
    this.addEarth();
    this.addPoster();
    this.addMemory();
    this.scene.add(new THREE.AmbientLight(0xffffff, 0.55));
    const sun = new THREE.DirectionalLight(0xfff4e0, 2.4);
    sun.position.set(-12, 10, 14);
    this.scene.add(sun);
    this.resize();
  }

  // Loads what every frame draws: the atlas of thumbnails, the Earth's map and, for a grid layout, the
  // mosaic's surface. A picture that fails leaves its part plain; nothing here fails the show.
  async load() {
    const atlas = loadImage(this.show.atlas).then(image => {
      const texture = new THREE.Texture(image);
      texture.colorSpace = THREE.NoColorSpace;
      texture.anisotropy = this.anisotropy;
      texture.needsUpdate = true;
      this.atlasTexture = texture;
      this.tiles.material.uniforms.atlas.value = texture;
      this.tiles.material.uniforms.hasAtlas.value = 1;
    }, () => {});
    const earth = loadImage('/web/earth/day.jpg').then(image => {
      this.earth.material.map = pictureTexture(image, this.anisotropy);
      this.earth.material.color.set(0xffffff);
      this.earth.material.needsUpdate = true;
    }, () => {});
    const surface = typeof this.show.mosaic_surface === 'string'
      ? loadImage(this.show.mosaic_surface).then(image => {
          this.surface.material.map = pictureTexture(image, this.anisotropy);
          this.surface.material.needsUpdate = true;
          this.surface.visible = true;
        }, () => {})
      : Promise.resolve();
    await Promise.all([atlas, earth, surface]);
    this.preload(0);
  }

  resize() {
    const width = Math.max(window.innerWidth, 1);
    const height = Math.max(window.innerHeight, 1);
    let ratio = this.options.pixelRatio ?? window.devicePixelRatio ?? 1;
    if (this.options.width)
      ratio = this.options.width / width;
    this.renderer.setPixelRatio(ratio);
    this.renderer.setSize(width, height, false);
    const aspect = width / height;
    this.camera.aspect = aspect;
    // Wide enough that an overview shows the whole poster, whatever the picture's shape.
    const needed = (posterWidth * 0.62) / overviewDistance / aspect;
    const half = Math.max(Math.tan(THREE.MathUtils.degToRad(verticalFov / 2)), needed);
    this.camera.fov = THREE.MathUtils.radToDeg(2 * Math.atan(half));
    this.camera.updateProjectionMatrix();
    this.detailLevel = height * ratio > 900 ? 512 : 256;
  }

  addStars() {
    const random = numbers(7);
    const count = 2600;
    const positions = new Float32Array(count * 3);
    const colours = new Float32Array(count * 3);
    for (let i = 0; i < count; i++) {
      const u = random() * 2 - 1;
      const angle = random() * Math.PI * 2;
      const radius = 400 + random() * 300;
      const ring = Math.sqrt(1 - u * u);
      positions.set([radius * ring * Math.cos(angle), radius * u, radius * ring * Math.sin(angle)], i * 3);
      const warmth = random();
      const light = 0.55 + random() * 0.45;
      colours.set([light * (0.8 + 0.2 * warmth), light * 0.85, light * (1 - 0.25 * warmth)], i * 3);
    }
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
    geometry.setAttribute('color', new THREE.BufferAttribute(colours, 3));
    this.scene.add(new THREE.Points(geometry, new THREE.PointsMaterial({
      size: 1.6, sizeAttenuation: false, vertexColors: true, transparent: true, opacity: 0.9, depthWrite: false,
    })));
  }

  addGalaxy() {
    const random = numbers(11);
    const count = 9000;
    const positions = new Float32Array(count * 3);
    const colours = new Float32Array(count * 3);
    const core = new THREE.Color(0xffd9a8);
    const arm = new THREE.Color(0x6f8dff);
    const colour = new THREE.Color();
    for (let i = 0; i < count; i++) {
      const reach = Math.pow(random(), 0.65);
      const radius = 2 + reach * 70;
      const angle = (i % 3) * ((Math.PI * 2) / 3) + radius * 0.09 + (random() - 0.5) * (0.9 - reach * 0.5);
      const thickness = (random() - 0.5) * (4 - reach * 3);
      positions.set([radius * Math.cos(angle), thickness, radius * Math.sin(angle)], i * 3);
      colour.copy(core).lerp(arm, Math.min(reach * 1.4, 1)).multiplyScalar(0.45 + random() * 0.55);
      colours.set([colour.r, colour.g, colour.b], i * 3);
    }
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
    geometry.setAttribute('color', new THREE.BufferAttribute(colours, 3));
    this.galaxy = new THREE.Points(geometry, new THREE.PointsMaterial({
      size: 2.2, sizeAttenuation: false, vertexColors: true, transparent: true, opacity: 0.85,
      blending: THREE.AdditiveBlending, depthWrite: false,
    }));
    this.galaxyFrame = new THREE.Group();
    this.galaxyFrame.position.set(14, 16, -120);
    this.galaxyFrame.rotation.set(1.05, 0, -0.35);
    this.galaxyFrame.add(this.galaxy);
    this.scene.add(this.galaxyFrame);
  }

  addEarth() {
    const radius = 14;
    this.earth = new THREE.Mesh(
      new THREE.SphereGeometry(radius, 96, 64),
      new THREE.MeshPhongMaterial({ color: 0x1d3f73, shininess: 10, specular: 0x1c2433 }));
    const glow = new THREE.Mesh(
      new THREE.SphereGeometry(radius * 1.04, 64, 48),
      new THREE.ShaderMaterial({
        vertexShader: glowVertexShader, fragmentShader: glowFragmentShader, side: THREE.BackSide,
        blending: THREE.AdditiveBlending, transparent: true, depthWrite: false,
      }));
    this.earthFrame = new THREE.Group();
    this.earthFrame.position.set(0, -22, -8);
    this.earthFrame.rotation.z = 0.41;  // the Earth's axial tilt
    this.earthFrame.add(this.earth);
    this.scene.add(this.earthFrame, glow);
    glow.position.copy(this.earthFrame.position);
  }

  // The tiles of the poster, one quad per placed photo, their thumbnails from the atlas. Each starts
  // somewhere in the galaxy and comes to its place as the opening assembles the poster.
  addPoster() {
    const placed = (Array.isArray(this.show.photos) ? this.show.photos : []).filter(isTile);
    const columns = Math.max(Number(this.show.columns) || 1, 1);
    const cell = Number(this.show.cell) || 96;
    const atlasSize = Number(this.show.atlas_size) || columns * cell;
    const count = placed.length;
    const positions = new Float32Array(count * 12);
    const uvs = new Float32Array(count * 8);
    const scatter = new Float32Array(count * 12);
    const delays = new Float32Array(count * 4);
    const slots = new Float32Array(count * 4);
    const indices = new Uint32Array(count * 6);
    const random = numbers(count + 3);
    this.tileOf = new Map();  // photo id → the world rectangle of its first tile
    placed.forEach((photo, k) => {
      const rectangle = this.worldRectangle(photo);
      if (!this.tileOf.has(photo.id))
        this.tileOf.set(photo.id, rectangle);
      const { left, right, top, bottom } = rectangle;
      positions.set([left, bottom, 0, right, bottom, 0, right, top, 0, left, top, 0], k * 12);
      const index = Number.isInteger(photo.index) ? photo.index : k;
      const column = index % columns;
      const row = Math.floor(index / columns);
      const u0 = (column * cell + 1) / atlasSize;
      const u1 = (column * cell + cell - 1) / atlasSize;
      const v0 = 1 - (row * cell + cell - 1) / atlasSize;
      const v1 = 1 - (row * cell + 1) / atlasSize;
      uvs.set([u0, v0, u1, v0, u1, v1, u0, v1], k * 8);
      // Where the tile starts: in the galaxy's disc, far behind the poster.
      const angle = random() * Math.PI * 2;
      const reach = 6 + random() * 26;
      const start = [reach * Math.cos(angle), 5 + reach * Math.sin(angle) * 0.35, -26 - random() * 30];
      const centre = [(left + right) / 2, (top + bottom) / 2, 0];
      const offset = [start[0] - centre[0], start[1] - centre[1], start[2] - centre[2]];
      // One delay for the four corners: the tile travels whole, never stretched.
      const delay = random() * 0.55;
      for (let corner = 0; corner < 4; corner++) {
        scatter.set(offset, k * 12 + corner * 3);
        delays[k * 4 + corner] = delay;
        slots[k * 4 + corner] = this.slots.has(photo.id) ? this.slots.get(photo.id) : -1;
      }
      indices.set([k * 4, k * 4 + 1, k * 4 + 2, k * 4, k * 4 + 2, k * 4 + 3], k * 6);
    });
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
    geometry.setAttribute('uv', new THREE.BufferAttribute(uvs, 2));
    geometry.setAttribute('scatter', new THREE.BufferAttribute(scatter, 3));
    geometry.setAttribute('delay', new THREE.BufferAttribute(delays, 1));
    geometry.setAttribute('slot', new THREE.BufferAttribute(slots, 1));
    geometry.setIndex(new THREE.BufferAttribute(indices, 1));
    this.tiles = new THREE.Mesh(geometry, new THREE.ShaderMaterial({
      vertexShader: tileVertexShader,
      fragmentShader: tileFragmentShader,
      uniforms: {
        atlas: { value: null }, hasAtlas: { value: 0 }, assemble: { value: 0 }, focus: { value: -1 },
        dim: { value: 0 }, focusWeight: { value: 0 },
      },
      transparent: true,
      side: THREE.DoubleSide,
    }));
    this.tiles.frustumCulled = false;
    this.scene.add(this.tiles);

    // A grid layout's surface: the poster's own picture, its occasion shape opaque, over the tiles.
    this.surface = new THREE.Mesh(
      new THREE.PlaneGeometry(posterWidth, this.posterHeight),
      new THREE.MeshBasicMaterial({ transparent: true, opacity: 0, depthWrite: false }));
    this.surface.position.z = 0.004;
    this.surface.visible = false;
    this.scene.add(this.surface);
  }

  // A memory as it comes forward: the photo on a pale card, and the detail tile that sharpens its tile
  // on the poster as the camera comes close.
  addMemory() {
    this.card = new THREE.Group();
    this.cardBack = new THREE.Mesh(new THREE.PlaneGeometry(1, 1),
                                   new THREE.MeshBasicMaterial({ color: 0xf4efe6, transparent: true, depthWrite: false }));
    this.cardPhoto = new THREE.Mesh(new THREE.PlaneGeometry(1, 1),
                                    new THREE.MeshBasicMaterial({ color: 0xffffff, transparent: true, depthWrite: false }));
    this.cardPhoto.position.z = 0.001;
    this.card.add(this.cardBack, this.cardPhoto);
    this.card.renderOrder = 2;
    this.card.visible = false;
    this.scene.add(this.card);
    this.detail = new THREE.Mesh(new THREE.PlaneGeometry(1, 1),
                                 new THREE.MeshBasicMaterial({ transparent: true, depthWrite: false }));
    this.detail.position.z = 0.008;
    this.detail.visible = false;
    this.scene.add(this.detail);
  }

  worldRectangle(photo) {
    const left = photo.x * this.scale - posterWidth / 2;
    const right = (photo.x + photo.w) * this.scale - posterWidth / 2;
    const top = this.posterHeight / 2 - photo.y * this.scale;
    const bottom = this.posterHeight / 2 - (photo.y + photo.h) * this.scale;
    return { left, right, top, bottom };
  }

  // The centre of a memory's tile, and its size.
  tileOfMemory(memory) {
    const photo = this.memories[memory];
    const rectangle = photo ? this.tileOf.get(photo.id) : undefined;
    if (!rectangle)
      return { centre: new THREE.Vector3(0, 0, 0), width: 0.3, height: 0.3 };
    return {
      centre: new THREE.Vector3((rectangle.left + rectangle.right) / 2, (rectangle.top + rectangle.bottom) / 2, 0),
      width: rectangle.right - rectangle.left,
      height: rectangle.top - rectangle.bottom,
    };
  }

  // Starts loading the photos and detail tiles of a memory and the two after it, and lets go of those
  // two or more behind.
  preload(memory) {
    for (let i = memory; i < Math.min(memory + 3, this.memories.length); i++)
      this.loadMemory(i);
    for (const [i, textures] of this.ready) {
      if (i < memory - 1) {
        textures.photo?.texture?.dispose();
        textures.detail?.dispose();
        this.ready.delete(i);
        this.loads.delete(i);
      }
    }
  }

  loadMemory(memory) {
    if (this.loads.has(memory))
      return this.loads.get(memory);
    const photo = this.memories[memory];
    const picture = loadFirstImage([photo.image, photo.fallback]).then(
      image => ({ texture: pictureTexture(image, this.anisotropy), aspect: image.naturalWidth / Math.max(image.naturalHeight, 1) }),
      () => this.atlasCell(photo));
    const detail = loadImage(`/api/show/tile/${encodeURIComponent(photo.id)}/${this.detailLevel}.jpg`).then(
      image => pictureTexture(image, this.anisotropy), () => null);
    const both = Promise.all([picture, detail]).then(([pictureTextures, detailTexture]) => {
      this.ready.set(memory, { photo: pictureTextures, detail: detailTexture });
    });
    this.loads.set(memory, both);
    return both;
  }

  // The memory's thumbnail from the atlas, where neither its photo nor its preview can be had.
  atlasCell(photo) {
    if (!this.atlasTexture || !Number.isInteger(photo.index))
      return null;
    const columns = Math.max(Number(this.show.columns) || 1, 1);
    const cell = Number(this.show.cell) || 96;
    const size = Number(this.show.atlas_size) || columns * cell;
    const texture = this.atlasTexture.clone();
    texture.colorSpace = THREE.SRGBColorSpace;
    texture.repeat.set((cell - 2) / size, (cell - 2) / size);
    texture.offset.set(((photo.index % columns) * cell + 1) / size, 1 - (Math.floor(photo.index / columns) * cell + cell - 1) / size);
    texture.needsUpdate = true;
    return { texture, aspect: 1 };
  }

  // Waits until what the frame at `seconds` shows of a memory has loaded (at most imageWait), so that a
  // recorded frame never misses a photo that a live one would have had.
  async prepare(plan, seconds) {
    const at = passAt(plan, seconds);
    if (at.segment?.kind !== 'memory')
      return;
    this.preload(at.segment.memory);
    await withTimeout(this.loadMemory(at.segment.memory), imageWait);
  }

  // Where the camera stands (position and the point it looks at) in a segment, `local` seconds in.
  pose(segment, local) {
    const amplitude = this.options.gentle ? 0.4 : 1;
    if (segment === null || segment.kind === 'closing') {
      const drift = segment === null ? 0 : local;
      return {
        position: new THREE.Vector3(Math.sin(drift * 0.05) * 2 * amplitude, 1 + drift * 0.04, 25 + drift * 0.35 * amplitude),
        target: new THREE.Vector3(0, -2.2, 0),
      };
    }
    if (segment.kind === 'opening' || segment.kind === 'overview') {
      const group = segment.kind === 'opening' ? 0 : segment.group + 1;
      const swing = Math.sin(group * 1.7) * 1.6 + Math.sin(local * 0.12) * 0.7;
      return {
        position: new THREE.Vector3(swing * amplitude, -1.4, overviewDistance - local * 0.05 * amplitude),
        target: new THREE.Vector3(0, -0.8, 0),
      };
    }
    const tile = this.tileOfMemory(segment.memory);
    const drift = new THREE.Vector3(Math.sin(local * 0.23) * 0.14, Math.cos(local * 0.19) * 0.07, -local * 0.018).multiplyScalar(amplitude);
    return {
      position: tile.centre.clone().add(new THREE.Vector3(0, -0.3, closeDistance)).add(drift),
      target: tile.centre.clone().add(new THREE.Vector3(drift.x * 0.5, drift.y * 0.5, 0)),
    };
  }

  // The seconds over which the camera moves into a segment's pose.
  transition(segment) {
    switch (segment.kind) {
    case 'opening': return segment.length;
    case 'memory': return Math.min(3.2, segment.length * 0.3);
    case 'overview': return Math.min(4, segment.length * 0.4);
    default: return Math.min(6, segment.length * 0.6);
    }
  }

  // Draws the moment `seconds` into the pass and answers what the page's texts show then: the title
  // ("opening" or "closing"), a memory's caption, or an overview's theme, each with its opacity.
  draw(plan, seconds) {
    const at = passAt(plan, seconds);
    const segments = plan.segments;
    const segment = at.segment;
    const local = segment ? Math.min(seconds - segment.start, segment.length) : 0;
    const previous = at.number > 0 ? segments[at.number - 1] : null;
    const next = at.number >= 0 && at.number + 1 < segments.length ? segments[at.number + 1] : null;
    const length = segment ? segment.length : 1;
    const texts = { title: null, caption: null, theme: null };

    // The camera.
    const into = segment ? this.transition(segment) : 1;
    const moved = easeInOut(local / into);
    const to = this.pose(segment, local);
    const from = previous ? this.pose(previous, previous.length)
                          : { position: new THREE.Vector3(0, 3, 46), target: new THREE.Vector3(0, -4, 0) };
    const position = from.position.clone().lerp(to.position, moved);
    const target = from.target.clone().lerp(to.target, moved);
    if (segment?.kind === 'memory' && previous?.kind === 'memory') {
      // From tile to tile over an arc, not across the poster's face.
      const away = Math.min(from.target.distanceTo(to.target) * 0.6, 4) * (this.options.gentle ? 0.5 : 1);
      position.z += Math.sin(Math.PI * moved) * away;
    }
    this.camera.position.copy(position);
    this.camera.lookAt(target);

    // The world turning.
    this.earth.rotation.y = 0.6 + seconds * 0.02;
    this.galaxy.rotation.y = seconds * 0.012;

    // The poster: assembled in the opening, its tiles dimmed while a memory is forward and under the
    // surface's shape in an overview.
    const uniforms = this.tiles.material.uniforms;
    uniforms.assemble.value = segment?.kind === 'opening' && !at.done ? ramp(local, 1.5, 8.5) * 1.0 : 1;
    uniforms.focus.value = -1;
    uniforms.dim.value = 0;
    uniforms.focusWeight.value = 0;
    let surface = 0;
    this.card.visible = false;
    this.detail.visible = false;

    if (segment?.kind === 'opening') {
      surface = ramp(local, 8.5, 10);
      texts.title = { kind: 'opening', opacity: fade(local, 0.8, 2.2, 7.2, 8.8) };
    } else if (segment?.kind === 'overview') {
      surface = fade(local, into * 0.5, into, length - 1.4, length - 0.2);
      texts.theme = { group: segment.group, opacity: fade(local, into * 0.6, into + 0.8, length - 2, length - 0.6) };
    } else if (segment?.kind === 'closing') {
      surface = ramp(local, 0.5, 3);
      texts.title = { kind: 'closing', opacity: ramp(local, 1.5, 3.5) };
    } else if (segment?.kind === 'memory') {
      const memory = segment.memory;
      this.preload(memory);
      const dimIn = previous?.kind === 'memory' ? 1 : ramp(local, 0, into);
      const dimOut = next?.kind === 'memory' ? 1 : 1 - ramp(local, length - 1.2, length);
      uniforms.dim.value = 0.55 * dimIn * dimOut;
      uniforms.focus.value = memory;
      uniforms.focusWeight.value = fade(local, 0, 0.8, length - 0.8, length);
      texts.caption = this.drawMemory(memory, local, length, into);
    }
    if (this.surface.visible) {
      this.surface.material.opacity = surface;
      uniforms.dim.value = Math.max(uniforms.dim.value, 0.5 * surface);
    }
    this.renderer.render(this.scene, this.camera);
    return texts;
  }

  // The memory's detail tile and photo card at `local` seconds into its segment; answers its caption.
  drawMemory(memory, local, length, into) {
    const loaded = this.ready.get(memory);
    const tile = this.tileOfMemory(memory);
    const rise = [into * 0.7, into * 0.7 + Math.min(2, length * 0.18)];
    const back = [length - 0.25 - Math.min(2, length * 0.15), length - 0.25];
    if (loaded?.detail) {
      this.detail.material.map = loaded.detail;
      this.detail.material.needsUpdate = this.detail.userData.map !== loaded.detail;
      this.detail.userData.map = loaded.detail;
      this.detail.material.opacity = fade(local, into * 0.2, into * 0.6, length - 0.6, length);
      this.detail.position.set(tile.centre.x, tile.centre.y, 0.008);
      this.detail.scale.set(tile.width, tile.height, 1);
      this.detail.visible = this.detail.material.opacity > 0;
    }
    const forward = easeInOut(ramp(local, rise[0], rise[1]) * (1 - ramp(local, back[0], back[1])));
    if (loaded?.photo && forward > 0) {
      const { texture, aspect } = loaded.photo;
      if (this.cardPhoto.userData.map !== texture) {
        this.cardPhoto.material.map = texture;
        this.cardPhoto.material.needsUpdate = true;
        this.cardPhoto.userData.map = texture;
      }
      // Forward: a card as high as 58 % of the picture at its distance from the camera, narrower than
      // 80 % of its width, a little above the picture's middle, clear of its edge and of the caption
      // below.
      const distance = this.camera.position.distanceTo(tile.centre) - cardDistance;
      const visibleHeight = 2 * distance * Math.tan(THREE.MathUtils.degToRad(this.camera.fov / 2));
      let height = visibleHeight * 0.58;
      let width = height * aspect;
      const widest = visibleHeight * this.camera.aspect * 0.8;
      if (width > widest) {
        width = widest;
        height = width / aspect;
      }
      const start = new THREE.Vector3(tile.centre.x, tile.centre.y, 0.012);
      const ahead = new THREE.Vector3();
      this.camera.getWorldDirection(ahead);
      const up = new THREE.Vector3(0, 1, 0).applyQuaternion(this.camera.quaternion);
      const end = this.camera.position.clone().addScaledVector(ahead, distance).addScaledVector(up, visibleHeight * 0.07);
      this.card.position.copy(start.lerp(end, forward));
      const cardWidth = THREE.MathUtils.lerp(tile.width, width, forward);
      const cardHeight = THREE.MathUtils.lerp(tile.height, height, forward);
      const border = 0.035 * Math.min(cardWidth, cardHeight) * forward;
      this.cardPhoto.scale.set(cardWidth, cardHeight, 1);
      this.cardBack.scale.set(cardWidth + 2 * border, cardHeight + 2 * border, 1);
      this.card.quaternion.copy(this.camera.quaternion);
      const opacity = Math.min(forward * 3, 1);
      this.cardPhoto.material.opacity = opacity;
      this.cardBack.material.opacity = opacity;
      this.card.visible = true;
    }
    return { memory, opacity: fade(local, rise[1] - 0.3, rise[1] + 0.5, back[0] - 0.9, back[0] - 0.1) };
  }
}

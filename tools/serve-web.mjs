// Serves the page's build (build-web/) on 127.0.0.1, for trying it (make
// web-serve) and for the tests and benchmark that drive it in a browser.
//   node tools/serve-web.mjs [DIR] [PORT]       (PORT 0: any free port)
// Imported, serve(dir, port, extra) also maps URL prefixes to more folders.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.bas': 'text/plain; charset=utf-8', '.json': 'application/json'};

export function serve(dir, port = 0, extra = {}) {
  const roots = [...Object.entries(extra), ['/', dir]];
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {   // a broken %-escape: no file has that name
      response.writeHead(400, {'content-type': 'text/plain'});
      return response.end('bad address\n');
    }
    for (const [prefix, root] of roots) {
      if (!path.startsWith(prefix)) continue;
      const base = resolve(root);
      const file = resolve(base, '.' + sep + (path.slice(prefix.length) || 'index.html'));
      if (!file.startsWith(base + sep)) break;   // nothing outside the folder
      try {
        const body = await readFile(file);
        response.writeHead(200, {'content-type': types[extname(file).toLowerCase()] || 'application/octet-stream',
                                 'cache-control': 'no-store'});
        return response.end(body);
      } catch {
        break;
      }
    }
    response.writeHead(404, {'content-type': 'text/plain'});
    response.end('not found\n');
  });
  return new Promise(ok => server.listen(port, '127.0.0.1', () => ok(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = fileURLToPath(new URL('..', import.meta.url));
  const dir = resolve(process.argv[2] || join(here, 'build-web'));
  const server = await serve(dir, Number(process.argv[3] || 8000));
  console.log(`The Ondravel page: http://127.0.0.1:${server.address().port}/   (Ctrl-C stops serving ${dir})`);
}
